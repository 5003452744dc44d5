// The test build's failure plan, ENCODER_FAIL: entries "FUNCTION:K:HOW"
// joined by commas, each making call K of FUNCTION (or of any function,
// "*") fail with the error code HOW, or fault when HOW is "fault".
#pragma once

#include <string>
#include <vector>

std::string FailEntry(const std::string& function, unsigned k, const std::string& how);
std::string FailEntry(const std::string& function, unsigned k, unsigned code);
std::string FaultEntry(const std::string& function, unsigned k);
// The environment entry of a plan of the entries, in their order.
std::string FailurePlan(const std::vector<std::string>& entries);
