// One run of the encoder (or its test build) in a scratch folder, and the
// file it left there.
#pragma once

#include <string>
#include <vector>

#include "tests/helpers/files.h"
#include "tests/helpers/run_program.h"

struct EncoderRun {
    ProgramRun run;
    bool written = false; // the output file exists and was read
    std::string file;     // its content
};

// Runs program as "program OUTPUT WORDS..." with directory as its working
// directory (options.directory is replaced), then reads OUTPUT from there.
EncoderRun RunEncoderIn(const ScratchDirectory& directory, const std::string& program,
                        const std::string& output, const std::vector<std::string>& words,
                        ProgramOptions options = {});
// The same in a scratch folder of its own, removed once the file is read.
EncoderRun RunEncoder(const std::string& program, const std::string& output,
                      const std::vector<std::string>& words, const ProgramOptions& options = {});
