/*
 * Matches the whole text against one fixed form; a mismatch leaves the output line untouched, and
 * the digit limits keep both conversions in range.
 */
#include "tests/helpers/report_line.h"

#include <regex>

bool ParseReportLine(const std::string& text, ReportLine* line) {
    static const std::regex form("Runtime error ([0-9]{1,3}) at ([0-9A-F]{8})\r\n");
    std::smatch match;
    if (!std::regex_match(text, match, form)) {
        return false;
    }
    line->number = std::stoi(match[1]);
    line->offset = static_cast<uint32_t>(std::stoul(match[2], nullptr, 16));
    return true;
}
