// DeviceIoControl and the device I/O control codes of the USB printing class.
#pragma once

#include "platform/kernel/handles.h"
#include "platform/kernel/types.h"

#define IOCTL_USBPRINT_GET_1284_ID 0x220034u
#define IOCTL_USBPRINT_VENDOR_SET_COMMAND 0x220038u
#define IOCTL_USBPRINT_VENDOR_GET_COMMAND 0x22003Cu

// Device files answer their own codes; any other handle fails with ERROR_INVALID_FUNCTION.
WINAPI_EXPORT BOOL WINAPI DeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                                          LPDWORD returned, LPOVERLAPPED overlapped);
