// Files and standard handles.
#pragma once

#include "platform/win32_types.h"

// Declares the Win32 calls that open, read, write, position and close files, with the constants
// they take. CreateFileA or GetStdHandle yields the HANDLE that the other calls work on, and
// CreateFileA reports failure as INVALID_HANDLE_VALUE, not null.
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)(-1))
#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFF)
// Also a possible low half of a valid position, such as 0x1FFFFFFFF. With distanceHigh given, only
// GetLastError tells the two apart.
#define INVALID_SET_FILE_POINTER ((DWORD)(-1))

#define GENERIC_READ 0x80000000UL
#define GENERIC_WRITE 0x40000000UL

#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002

#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3

#define FILE_ATTRIBUTE_NORMAL 0x00000080

#define FILE_BEGIN 0
#define FILE_END 2

#define FILE_TYPE_UNKNOWN 0x0000
#define FILE_TYPE_DISK 0x0001
#define FILE_TYPE_CHAR 0x0002
#define FILE_TYPE_PIPE 0x0003

// Small negative numbers seen as unsigned: -10 becomes 0xFFFFFFF6. They are selectors for
// GetStdHandle, not handles.
#define STD_INPUT_HANDLE ((DWORD)(-10))
#define STD_OUTPUT_HANDLE ((DWORD)(-11))
#define STD_ERROR_HANDLE ((DWORD)(-12))

struct SECURITY_ATTRIBUTES;
struct OVERLAPPED;

extern "C" {
HANDLE WINAPI CreateFileA(LPCSTR name, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security,
                          DWORD disposition, DWORD flags, HANDLE templateFile);
BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD read, OVERLAPPED* overlapped);
BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD written,
                      OVERLAPPED* overlapped);
DWORD WINAPI SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD method);
BOOL WINAPI SetEndOfFile(HANDLE file);
DWORD WINAPI GetFileSize(HANDLE file, LPDWORD sizeHigh);
DWORD WINAPI GetFileType(HANDLE file);
HANDLE WINAPI GetStdHandle(DWORD which);
BOOL WINAPI CloseHandle(HANDLE object);
}
