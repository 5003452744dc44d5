// A stand-in program over the platform alone, for tests of the host entry
// and of process-wide behaviour in a real process. Its EncoderMain does what
// PROBE_ACTION names and reports on standard output or standard error.
#include "platform/win32.h"

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

void Say(HANDLE handle, const std::string& text) {
    DWORD written;
    WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

std::string Env(const char* name) {
    const char* value = getenv(name);
    return value != nullptr ? value : "";
}

// "handle=null|set write=0|1 error=N" for a one-byte write to a standard handle.
std::string TryStandardWrite(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    SetLastError(0);
    DWORD written = 0;
    BOOL ok = WriteFile(handle, "x", 1, &written, nullptr);
    DWORD error = GetLastError();
    return std::string("handle=") + (handle == nullptr ? "null" : "set") +
           " write=" + std::to_string(ok) + " error=" + std::to_string(error) + "\n";
}

// The permissions ("rw-p", "---p", ...) of the mapping that holds address,
// or "none" when no mapping does.
std::string PermissionsAt(unsigned long address) {
    FILE* maps = fopen("/proc/self/maps", "r");
    std::string found = "none";
    unsigned long low, high;
    char permissions[5];
    while (maps != nullptr && fscanf(maps, "%lx-%lx %4s%*[^\n]", &low, &high, permissions) == 3) {
        if (low <= address && address < high) {
            found = permissions;
            break;
        }
    }
    if (maps != nullptr) {
        fclose(maps);
    }
    return found;
}

} // namespace

extern "C" void EncoderMain(void) {
    HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
    std::string action = Env("PROBE_ACTION");
    if (action == "command-line") {
        Say(GetStdHandle(STD_OUTPUT_HANDLE), GetCommandLineA());
    } else if (action == "stdout") {
        Say(errors, TryStandardWrite(STD_OUTPUT_HANDLE));
    } else if (action == "stdout-after-file") {
        // A file opened while descriptor 1 is closed must not become the
        // standard output.
        HANDLE file = CreateFileA(Env("PROBE_FILE").c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        Say(errors, TryStandardWrite(STD_OUTPUT_HANDLE));
        Say(file, "file\n");
        CloseHandle(file);
    } else if (action == "alternate-stack") {
        // What lies right below and at the bottom of the signal stack.
        stack_t current;
        sigaltstack(nullptr, &current);
        unsigned long bottom = reinterpret_cast<unsigned long>(current.ss_sp);
        Say(errors, "size=" + std::to_string(current.ss_size) + " below=" +
                        PermissionsAt(bottom - 1) + " bottom=" + PermissionsAt(bottom) + "\n");
    } else if (action == "signal-actions") {
        // Which of the fault and interrupt signals the start catches.
        std::string caught;
        for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGINT}) {
            struct sigaction current;
            sigaction(signal, nullptr, &current);
            caught += std::string(caught.empty() ? "" : " ") + strsignal(signal) + "=" +
                      (current.sa_handler == SIG_DFL ? "default" : "caught");
        }
        Say(errors, caught + "\n");
    } else if (action == "blocks") {
        LocalFree(LocalAlloc(LMEM_FIXED, 10));
        LocalAlloc(LMEM_FIXED, 20);
        LocalAlloc(LMEM_FIXED, 30);
    } else if (action == "write-twice") {
        HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
        for (const char* text : {"first\n", "second\n", "third\n"}) {
            DWORD written;
            if (!WriteFile(out, text, static_cast<DWORD>(strlen(text)), &written, nullptr)) {
                Say(errors, "failed " + std::to_string(GetLastError()) + "\n");
            }
        }
    }
    ExitProcess(static_cast<UINT>(atoi(Env("PROBE_STATUS").c_str())));
}
