// Reading the environment block, which only the failure switch does.
#pragma once

// The value of NAME in the environment block, or null.
const char* EnvironmentValue(const char* name);
