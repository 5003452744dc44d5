// Reading the environment block, which only the failure switch does.
#pragma once

// The block the process was started with, as the start found it; null in a
// host whose entry is not the layer's (the unit tests').
extern char** ProcessEnvironment;

// The value of NAME in the environment block, or null.
const char* EnvironmentValue(const char* name);
