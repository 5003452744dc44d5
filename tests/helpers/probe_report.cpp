/*
 * Splits the text into lines and each line into words, keeping the ones that fit a known form
 * exactly; the totals are then computed from the stored map on request.
 */
#include "tests/helpers/probe_report.h"

#include <sstream>

ProbeReport ParseProbeReport(const std::string& text) {
    ProbeReport report;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word, name, rest;
        if (!(words >> word)) {
            continue;
        }
        if (word == "calls") {
            unsigned count;
            // The last extraction must fail: a further word after the count rejects the line. When
            // a function appears twice, the later count replaces the earlier.
            if (words >> name >> count && !(words >> rest)) {
                report.calls[name] = count;
            }
        } else if (word == "local-blocks") {
            long blocks;
            if (words >> blocks && !(words >> rest)) {
                report.localBlocks = blocks;
            }
        }
    }
    return report;
}

unsigned ProbeReport::TotalCalls() const {
    unsigned total = 0;
    for (const auto& [function, count] : calls) {
        total += count;
    }
    return total;
}

unsigned ProbeReport::CallsOf(const std::string& function) const {
    auto it = calls.find(function);
    return it == calls.end() ? 0 : it->second;
}
