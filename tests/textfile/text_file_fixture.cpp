/*
 * Converts between std::string and length-prefixed text, resets the process-wide state around each
 * test, and redirects descriptor 1 and puts it back. SetUp rebinds both standard records, so
 * nothing a former test left in them carries over.
 */
#include "tests/textfile/text_file_fixture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

ShortText MakeName(const std::string& text) {
    // The length is one byte: 256 would be stored as 0.
    if (text.size() > 255) {
        throw std::invalid_argument("name too long");
    }
    ShortText name{};
    name.length = static_cast<UInt8>(text.size());
    std::memcpy(name.chars, text.data(), text.size());
    return name;
}

std::string TextOf(const UInt8* shortText) {
    return std::string(reinterpret_cast<const char*>(shortText + 1), shortText[0]);
}

void TextFileTest::SetUp() {
    ResetFailureSwitch();
    PendingIoError = 0;
    TextAssign(&StdInput, MakeName(""));
    TextAssign(&StdOutput, MakeName(""));
}

void TextFileTest::TearDown() {
    ResetFailureSwitch();
}

void TextFileTest::OpenForOutput(const std::string& name) {
    Assign(&record, name);
    TextRewrite(&record);
    // A fatal failure here leaves only this helper; the calling test runs on.
    ASSERT_EQ(record.mode, ModeOutput);
    ASSERT_EQ(PendingIoError, 0);
}

std::string TextFileTest::Content(const std::string& name) const {
    std::string content;
    EXPECT_TRUE(ReadWholeFile(PathOf(name), &content)) << name;
    return content;
}

StdoutRedirect::StdoutRedirect(const std::string& path) {
    // Otherwise text already buffered by stdio would come out in the new target.
    std::fflush(stdout);
    saved_ = dup(1);
    if (saved_ < 0) {
        throw std::runtime_error("dup");
    }
    if (path.empty()) {
        close(1);
        return;
    }
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || dup2(fd, 1) < 0) {
        throw std::runtime_error("redirect " + path);
    }
    close(fd);
}

void StdoutRedirect::Restore() {
    // -1 means already restored, so the destructor may follow an explicit Restore.
    if (saved_ < 0) {
        return;
    }
    std::fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
    saved_ = -1;
}
