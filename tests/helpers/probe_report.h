// The probe's report that the test build of the program writes to standard
// error at exit under ENCODER_PROBE=1: a line "calls Function N" for each
// platform function called, then "local-blocks N".
#pragma once

#include <map>
#include <string>

struct ProbeReport {
    std::map<std::string, unsigned> calls; // by function; a function not called is absent
    long localBlocks = -1;                 // -1: the report has no such line
    unsigned TotalCalls() const;
    unsigned CallsOf(const std::string& function) const;
};

// Reads the report's lines out of text; any other line is passed over.
ProbeReport ParseProbeReport(const std::string& text);
