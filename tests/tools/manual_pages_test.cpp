// Every exit status the programs can end with is named in their manual
// pages. The statuses come from the programs' own constants and run-time
// error table, so a status added there and not documented fails here.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/termination.h"
#include "tools/decode/decode.h"

namespace {

// Windows refuses to start a process with a command line over 32767
// characters; the Linux layer ends such a process with this status.
constexpr int CommandLineTooLong = 126;

// The numbers a page names one by one as the tag of an entry (the line after
// ".TP"), as in ".B 216" or ".BR 219 \", \" 220". A range such as
// "200 to 221" names no number of its own.
std::set<int> TaggedNumbers(const std::string& path) {
    std::ifstream page(path);
    EXPECT_TRUE(page) << path;
    std::set<int> numbers;
    std::string line;
    bool tag = false;
    while (std::getline(page, line)) {
        if (line == ".TP") {
            tag = true;
            continue;
        }
        if (!tag) {
            continue;
        }
        tag = false;
        if (line.find(" to ") != std::string::npos) {
            continue;
        }
        std::string digits;
        for (char c : line + " ") {
            if (c >= '0' && c <= '9') {
                digits += c;
            } else if (!digits.empty()) {
                numbers.insert(std::stoi(digits));
                digits.clear();
            }
        }
    }
    return numbers;
}

void ExpectNamed(const std::string& page, const std::vector<int>& statuses) {
    std::set<int> named = TaggedNumbers(page);
    for (int status : statuses) {
        EXPECT_TRUE(named.count(status)) << page << " does not name exit status " << status;
    }
}

TEST(ManualPages, NameEveryStatusOfTheEncoder) {
    std::vector<int> statuses{0, StatusUsage, StatusOutputFailed, CommandLineTooLong};
    for (Int32 kind = 1; kind <= RuntimeErrorKinds; ++kind) {
        statuses.push_back(RuntimeErrorNumber(kind));
    }
    statuses.push_back(217); // an unhandled language exception, which has no kind
    ExpectNamed(ENCODER_PAGE, statuses);
}

TEST(ManualPages, NameEveryStatusOfDecode) {
    ExpectNamed(DECODE_PAGE, {DecodeOk, DecodeUsage, DecodeUnreadable, DecodeNotInFormat,
                              DecodeOutputFailed, CommandLineTooLong});
}

} // namespace
