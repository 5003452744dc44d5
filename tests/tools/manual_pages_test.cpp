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

// The statuses the EXIT STATUS section names, its ranges ("200 to 207")
// counted number by number.
std::set<int> ExitStatusNumbers(const std::string& path) {
    std::ifstream page(path);
    EXPECT_TRUE(page) << path;
    std::set<int> numbers;
    std::string line;
    bool inside = false, tag = false;
    while (std::getline(page, line)) {
        if (line.rfind(".SH", 0) == 0) {
            inside = line == ".SH EXIT STATUS";
            continue;
        }
        if (!inside || (!tag && line != ".TP")) {
            continue;
        }
        if (line == ".TP") {
            tag = true;
            continue;
        }
        tag = false;
        std::vector<int> found;
        std::vector<bool> ranged;
        std::string digits;
        bool range = false;
        for (size_t i = 0; i <= line.size(); ++i) {
            char c = i < line.size() ? line[i] : ' ';
            if (c >= '0' && c <= '9') {
                digits += c;
                continue;
            }
            if (!digits.empty()) {
                found.push_back(std::stoi(digits));
                ranged.push_back(range);
                digits.clear();
                range = false;
            }
            if (line.compare(i, 4, " to ") == 0) {
                range = true;
            }
        }
        for (size_t i = 0; i < found.size(); ++i) {
            int first = ranged[i] && i > 0 ? found[i - 1] : found[i];
            for (int number = first; number <= found[i]; ++number) {
                numbers.insert(number);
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

// EXIT STATUS names exactly the statuses the encoder can end with: its own
// and the run-time error table's numbers, no gap of the table as a number.
TEST(ManualPages, ExitStatusOfTheEncoderIsItsStatusesExactly) {
    std::set<int> statuses{0, StatusUsage, StatusOutputFailed, CommandLineTooLong, 217};
    for (Int32 kind = 1; kind <= RuntimeErrorKinds; ++kind) {
        statuses.insert(RuntimeErrorNumber(kind));
    }
    std::set<int> named = ExitStatusNumbers(ENCODER_PAGE);
    for (int status : statuses) {
        EXPECT_TRUE(named.count(status)) << "EXIT STATUS does not name " << status;
    }
    for (int status : named) {
        EXPECT_TRUE(statuses.count(status))
            << "EXIT STATUS names " << status << ", which is none of the encoder's statuses";
    }
}

TEST(ManualPages, NameEveryStatusOfDecode) {
    ExpectNamed(DECODE_PAGE, {DecodeOk, DecodeUsage, DecodeUnreadable, DecodeNotInFormat,
                              DecodeOutputFailed, CommandLineTooLong});
}

} // namespace
