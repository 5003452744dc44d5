// The basic types of the Win32 interface, as 32-bit Windows defines them.
// This header and its siblings are the whole host boundary: the runtime
// includes nothing else, and each host folder (linux/, windows/) provides
// the functions declared here.
#pragma once

#define WINAPI __attribute__((stdcall))
#define CALLBACK __attribute__((stdcall))

typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef unsigned long DWORD;
typedef long LONG;
typedef unsigned long ULONG;
typedef unsigned int UINT;
typedef char CHAR;
typedef unsigned long ULONG_PTR;
typedef long LONG_PTR;
typedef unsigned int UINT_PTR;
typedef ULONG_PTR SIZE_T;
typedef unsigned short ATOM;

typedef void* LPVOID;
typedef const void* LPCVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef DWORD* LPDWORD;
typedef LONG* PLONG;

typedef void* HANDLE;
typedef void* HLOCAL;
typedef void* HMODULE;
typedef void* HINSTANCE;
typedef void* HWND;
typedef void* HICON;
typedef void* HCURSOR;
typedef void* HBRUSH;

typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;

#define FALSE 0
#define TRUE 1

static_assert(sizeof(DWORD) == 4 && sizeof(HANDLE) == 4, "Win32 is a 32-bit interface here");
