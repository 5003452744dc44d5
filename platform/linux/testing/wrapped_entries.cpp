// The wrapper layer of the test programs. Each test program links the
// product's own libplatform.a, unchanged, and this layer in front of it: the
// link wraps every Win32 function named in PLATFORM_WRAPPED_ENTRIES
// (CMakeLists.txt), so that a call of WriteFile reaches __wrap_WriteFile
// here, and __real_WriteFile is the product's WriteFile. Each wrapper gives
// the failure switch its turn: a planned failure returns the function's
// failure value, as the function itself returns it for a failed host call,
// without calling it; otherwise the product's function runs. The layer's
// start is wrapped as well, for the environment the switch reads its plan
// from.
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/window_class.h"

#include "platform/linux/testing/environment_value.h"
#include "platform/linux/testing/failure_point.h"

// REAL(Name): the product's function, as the wrapped link names it.
#define REAL(name) extern "C" decltype(name) __real_##name

REAL(CloseHandle);
REAL(CreateFileA);
REAL(DefWindowProcA);
REAL(ExitProcess);
REAL(GetClassInfoA);
REAL(GetCommandLineA);
REAL(GetFileSize);
REAL(GetFileType);
REAL(GetLastError);
REAL(GetModuleFileNameA);
REAL(GetModuleHandleA);
REAL(GetStdHandle);
REAL(LocalAlloc);
REAL(LocalFree);
REAL(LocalSize);
REAL(ReadFile);
REAL(RegisterClassA);
REAL(SetEndOfFile);
REAL(SetFilePointer);
REAL(SetLastError);
REAL(UnregisterClassA);
REAL(WriteFile);

// The layer's start (internal/start.h), by its mangled name. It runs the
// program's entry itself, so the switch starts in between: after the start,
// so that a plan it cannot read ends the process before the program runs.
extern "C" [[noreturn]] void __real__Z13PlatformStartPKciPPcS2_PFvvE(const char* name, int argc,
                                                                     char** argv, char** envp,
                                                                     void (*entry)(void));

namespace {

void (*programEntry)(void);

void StartSwitchAndProgram(void) {
    StartFailureSwitch();
    programEntry();
}

} // namespace

extern "C" [[noreturn]] void __wrap__Z13PlatformStartPKciPPcS2_PFvvE(const char* name, int argc,
                                                                     char** argv, char** envp,
                                                                     void (*entry)(void)) {
    ProcessEnvironment = envp;
    programEntry = entry;
    __real__Z13PlatformStartPKciPPcS2_PFvvE(name, argc, argv, envp, StartSwitchAndProgram);
}

extern "C" BOOL WINAPI __wrap_CloseHandle(HANDLE object) {
    return FailureDue("CloseHandle") ? FALSE : __real_CloseHandle(object);
}

extern "C" HANDLE WINAPI __wrap_CreateFileA(LPCSTR name, DWORD access, DWORD share,
                                            SECURITY_ATTRIBUTES* security, DWORD disposition,
                                            DWORD attributes, HANDLE model) {
    if (FailureDue("CreateFileA")) {
        return INVALID_HANDLE_VALUE;
    }
    return __real_CreateFileA(name, access, share, security, disposition, attributes, model);
}

extern "C" LRESULT WINAPI __wrap_DefWindowProcA(HWND window, UINT message, WPARAM w, LPARAM l) {
    return FailureDue("DefWindowProcA") ? 0 : __real_DefWindowProcA(window, message, w, l);
}

// Counted; ending the process cannot fail. The probe's report comes first.
extern "C" void WINAPI __wrap_ExitProcess(UINT status) {
    FailureDue("ExitProcess");
    WriteProbeReport();
    __real_ExitProcess(status);
}

extern "C" BOOL WINAPI __wrap_GetClassInfoA(HINSTANCE instance, LPCSTR className,
                                            WNDCLASSA* record) {
    return FailureDue("GetClassInfoA") ? FALSE : __real_GetClassInfoA(instance, className, record);
}

// Counted; the function has no failure value.
extern "C" LPSTR WINAPI __wrap_GetCommandLineA(void) {
    FailureDue("GetCommandLineA");
    return __real_GetCommandLineA();
}

extern "C" DWORD WINAPI __wrap_GetFileSize(HANDLE file, LPDWORD sizeHigh) {
    return FailureDue("GetFileSize") ? INVALID_FILE_SIZE : __real_GetFileSize(file, sizeHigh);
}

extern "C" DWORD WINAPI __wrap_GetFileType(HANDLE file) {
    return FailureDue("GetFileType") ? FILE_TYPE_UNKNOWN : __real_GetFileType(file);
}

// A planned failure stores the code this call then reports.
extern "C" DWORD WINAPI __wrap_GetLastError(void) {
    FailureDue("GetLastError");
    return __real_GetLastError();
}

extern "C" DWORD WINAPI __wrap_GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
    return FailureDue("GetModuleFileNameA") ? 0 : __real_GetModuleFileNameA(module, buffer, size);
}

extern "C" HMODULE WINAPI __wrap_GetModuleHandleA(LPCSTR name) {
    return FailureDue("GetModuleHandleA") ? nullptr : __real_GetModuleHandleA(name);
}

extern "C" HANDLE WINAPI __wrap_GetStdHandle(DWORD which) {
    return FailureDue("GetStdHandle") ? INVALID_HANDLE_VALUE : __real_GetStdHandle(which);
}

extern "C" HLOCAL WINAPI __wrap_LocalAlloc(UINT flags, SIZE_T bytes) {
    return FailureDue("LocalAlloc") ? nullptr : __real_LocalAlloc(flags, bytes);
}

// A failed LocalFree hands the block back.
extern "C" HLOCAL WINAPI __wrap_LocalFree(HLOCAL memory) {
    return FailureDue("LocalFree") ? memory : __real_LocalFree(memory);
}

extern "C" SIZE_T WINAPI __wrap_LocalSize(HLOCAL memory) {
    return FailureDue("LocalSize") ? 0 : __real_LocalSize(memory);
}

// A failed transfer moved nothing: the caller's count is 0.
static bool TransferFails(const char* entry, LPDWORD moved) {
    if (!FailureDue(entry)) {
        return false;
    }
    if (moved != nullptr) {
        *moved = 0;
    }
    return true;
}

extern "C" BOOL WINAPI __wrap_ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD read,
                                       OVERLAPPED* overlapped) {
    return !TransferFails("ReadFile", read) &&
           __real_ReadFile(file, buffer, count, read, overlapped);
}

extern "C" ATOM WINAPI __wrap_RegisterClassA(const WNDCLASSA* record) {
    return FailureDue("RegisterClassA") ? 0 : __real_RegisterClassA(record);
}

extern "C" BOOL WINAPI __wrap_SetEndOfFile(HANDLE file) {
    return FailureDue("SetEndOfFile") ? FALSE : __real_SetEndOfFile(file);
}

extern "C" DWORD WINAPI __wrap_SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh,
                                              DWORD method) {
    if (FailureDue("SetFilePointer")) {
        return INVALID_SET_FILE_POINTER;
    }
    return __real_SetFilePointer(file, distance, distanceHigh, method);
}

// The planned code stands in for the one asked.
extern "C" void WINAPI __wrap_SetLastError(DWORD code) {
    if (!FailureDue("SetLastError")) {
        __real_SetLastError(code);
    }
}

extern "C" BOOL WINAPI __wrap_UnregisterClassA(LPCSTR className, HINSTANCE instance) {
    return FailureDue("UnregisterClassA") ? FALSE : __real_UnregisterClassA(className, instance);
}

extern "C" BOOL WINAPI __wrap_WriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD written,
                                        OVERLAPPED* overlapped) {
    return !TransferFails("WriteFile", written) &&
           __real_WriteFile(file, buffer, count, written, overlapped);
}
