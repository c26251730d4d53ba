// ShellExecuteW: opens a program, document or address.
//
// A program (.exe) inside the machine is started with its quoted path and the
// parameter text as its command line; a batch file (.bat, .cmd) is run by the
// machine's cmd.exe ("cmd /c"), not waited for. Other documents and addresses
// are only recorded in the machine's debug log: no host program opens them.
#pragma once

#include "platform/kernel/types.h"

#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

WINAPI_EXPORT HINSTANCE WINAPI ShellExecuteW(HWND window, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                                             INT showCommand);
// The same with texts in the machine's ANSI code page.
WINAPI_EXPORT HINSTANCE WINAPI ShellExecuteA(HWND window, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                                             INT showCommand);
