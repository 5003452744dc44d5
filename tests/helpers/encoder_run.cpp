/*
 * Runs a program inside a scratch directory and collects its result together with the file it
 * wrote.
 */
#include "tests/helpers/encoder_run.h"

EncoderRun RunEncoderIn(const ScratchDirectory& directory, const std::string& program,
                        const std::string& output, const std::vector<std::string>& words,
                        ProgramOptions options) {
    std::vector<std::string> arguments{output};
    arguments.insert(arguments.end(), words.begin(), words.end());
    // Options came by value, so the caller's copy keeps its own directory.
    options.directory = directory.path();
    EncoderRun outcome;
    outcome.run = RunProgram(program, arguments, options);
    outcome.written = ReadWholeFile(directory / output, &outcome.file);
    return outcome;
}

EncoderRun RunEncoder(const std::string& program, const std::string& output,
                      const std::vector<std::string>& words, const ProgramOptions& options) {
    // Lives until the return, after the file's content has been copied into the outcome.
    ScratchDirectory directory;
    return RunEncoderIn(directory, program, output, words, options);
}
