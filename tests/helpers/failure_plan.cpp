/*
 * Builds the ENCODER_FAIL setting from function:number:outcome entries, such as
 * ENCODER_FAIL=LocalAlloc:2:8.
 */
#include "tests/helpers/failure_plan.h"

std::string FailEntry(const std::string& function, unsigned k, const std::string& how) {
    return function + ":" + std::to_string(k) + ":" + how;
}

std::string FailEntry(const std::string& function, unsigned k, unsigned code) {
    return FailEntry(function, k, std::to_string(code));
}

std::string FaultEntry(const std::string& function, unsigned k) {
    return FailEntry(function, k, "fault");
}

std::string FailurePlan(const std::vector<std::string>& entries) {
    std::string plan = "ENCODER_FAIL=";
    for (const std::string& entry : entries) {
        // Compares addresses, not text, so an entry equal to the first still gets its comma.
        plan += (&entry == &entries.front() ? "" : ",") + entry;
    }
    return plan;
}
