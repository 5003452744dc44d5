// The report line of a run-time error: "Runtime error N at XXXXXXXX" CR LF,
// N the error's number, X the location's offset from the start of the code
// in eight upper-case hexadecimal digits.
#pragma once

#include <cstdint>
#include <string>

struct ReportLine {
    int number = -1;
    uint32_t offset = 0;
};

// True when text is exactly one report line, which goes into *line.
bool ParseReportLine(const std::string& text, ReportLine* line);
