// Small helpers of the platform tests.
#pragma once

#include "platform/linux/internal/handles.h"
#include "platform/win32.h"

#include "tests/helpers/files.h"
#include "tests/helpers/run_program.h"

#include <string>
#include <vector>

inline ProgramOptions WithEnvironment(std::vector<std::string> environment,
                                      bool closeStdout = false) {
    ProgramOptions options;
    options.environment = std::move(environment);
    options.closeStdout = closeStdout;
    return options;
}

// A path as the composed command line carries it: in quotes when it holds a
// space (the build folder's path may).
inline std::string OnTheLine(const std::string& path) {
    return path.find(' ') == std::string::npos ? path : "\"" + path + "\"";
}

inline HANDLE Open(const std::string& name, DWORD access, DWORD disposition) {
    return CreateFileA(name.c_str(), access, FILE_SHARE_READ, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

inline BOOL Write(HANDLE file, const std::string& text) {
    DWORD written = 0;
    return WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// Up to count bytes from the file's pointer.
inline std::string Read(HANDLE file, DWORD count) {
    std::string text(count, '\0');
    DWORD read = 0;
    if (ReadFile(file, text.data(), count, &read, nullptr) != 1) {
        return "<failed>";
    }
    text.resize(read);
    return text;
}

// The whole file, or "<missing>".
inline std::string Content(const std::string& path) {
    std::string content;
    return ReadWholeFile(path, &content) ? content : "<missing>";
}
