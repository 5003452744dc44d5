// Shared set-up of the text-file tests: a scratch directory, a fresh record,
// the process-wide records and code reset, and the failure switch cleared.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/failure_switch.h"
#include "tests/helpers/files.h"
#include "textfile/text_file.h"

ShortText MakeName(const std::string& text);
std::string TextOf(const UInt8* shortText); // the characters after the length byte

class TextFileTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::string PathOf(const std::string& name) const { return scratch / name; }
    void Assign(TextFileRecord* r, const std::string& name) {
        TextAssign(r, MakeName(PathOf(name)));
    }
    // Binds record to name in the scratch directory and creates it.
    void OpenForOutput(const std::string& name);
    // The file's whole content; fails the test when it cannot be read.
    std::string Content(const std::string& name) const;
    // Write-outs since the set-up.
    unsigned WriteOuts() const { return PlatformCallCount("WriteFile"); }

    ScratchDirectory scratch;
    TextFileRecord record{};
};

// Descriptor 1 goes to a file (or is closed) until Restore or the end of
// the scope. Nothing is printed by the test while it is in place.
class StdoutRedirect {
  public:
    explicit StdoutRedirect(const std::string& path); // empty: closed
    ~StdoutRedirect() { Restore(); }
    StdoutRedirect(const StdoutRedirect&) = delete;
    StdoutRedirect& operator=(const StdoutRedirect&) = delete;
    void Restore();

  private:
    int saved_ = -1;
};
