// Runs a program in a real process and collects what it leaves behind.
#pragma once

#include <string>
#include <vector>

struct ProgramRun {
    int status = -1;    // exit status, when it exited
    int signal = 0;     // the signal that ended it, else 0
    std::string output; // standard output
    std::string errors; // standard error
};

struct ProgramOptions {
    std::vector<std::string> environment; // NAME=value added to a clean environment
    std::string directory;                // working directory; empty: the current one
    bool closeStdout = false;             // start with descriptor 1 closed
    bool closeStdin = false;              // start with descriptor 0 closed
    std::string stdoutPath;               // when set, descriptor 1 is this file
};

// Runs program with the arguments (argv[1] onwards) and waits for it.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const ProgramOptions& options = {});

// A fresh, empty directory below the system's temporary folder, removed with
// everything in it when the object goes.
class ScratchDirectory {
  public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// The whole content of a file, or nothing when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string* content);
void WriteWholeFile(const std::string& path, const std::string& content);
bool FileExists(const std::string& path);
