// The standard output of a death test's child process, caught in a file of
// a scratch directory of its own.
#pragma once

#include <string>

#include "tests/helpers/files.h"

class CapturedStdout {
  public:
    // In the child: descriptor 1 becomes the file.
    void Redirect() const;
    // In the parent, once the child has ended: what it wrote; false when the
    // file cannot be read.
    bool Read(std::string* output) const;

  private:
    ScratchDirectory directory_;
    std::string path_ = directory_ / "stdout";
};
