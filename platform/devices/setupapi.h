// SetupAPI, the configuration manager and newdev over the machine's device
// tree (see device_tree.h for where the tree lives in the registry).
//
// A device information set is a snapshot of the devices that matched when it
// was made; a device that is unplugged or removed afterwards fails the calls
// that need its registry keys with ERROR_NO_SUCH_DEVINST. An enumerator text
// selects the devices whose instance id is that text or begins with it and a
// backslash ("USBPRINT", "USBPRINT\MODEL", a whole instance id); an empty one
// is refused, so that it never selects every device.
#pragma once

#include <cstddef>

#include "platform/kernel/errors.h"
#include "platform/kernel/types.h"
#include "platform/registry/registry.h"

using HDEVINFO = PVOID;
using DEVINST = DWORD;
using PDEVINST = DEVINST*;
using CONFIGRET = DWORD;
using HMACHINE = HANDLE;
using DEVINSTID_W = WCHAR*;

#define DIGCF_DEFAULT 0x00000001u
#define DIGCF_PRESENT 0x00000002u
#define DIGCF_ALLCLASSES 0x00000004u
#define DIGCF_PROFILE 0x00000008u
#define DIGCF_DEVICEINTERFACE 0x00000010u

#define SPDRP_DEVICEDESC 0x00000000u
#define SPDRP_HARDWAREID 0x00000001u
#define SPDRP_COMPATIBLEIDS 0x00000002u
#define SPDRP_SERVICE 0x00000004u
#define SPDRP_CLASS 0x00000007u
#define SPDRP_CLASSGUID 0x00000008u
#define SPDRP_DRIVER 0x00000009u
#define SPDRP_CONFIGFLAGS 0x0000000Au
#define SPDRP_MFG 0x0000000Bu
#define SPDRP_FRIENDLYNAME 0x0000000Cu
#define SPDRP_LOCATION_INFORMATION 0x0000000Du

#define CONFIGFLAG_REINSTALL 0x00000020u

#define DIF_REMOVE 0x00000005u

#define SP_MAX_MACHINENAME_LENGTH 263

#define CR_SUCCESS 0x00000000u
#define CR_INVALID_POINTER 0x00000003u
#define CR_INVALID_FLAG 0x00000004u
#define CR_INVALID_DEVNODE 0x00000005u
#define CR_NO_SUCH_DEVNODE 0x0000000Du
#define CR_FAILURE 0x00000013u
#define CR_BUFFER_SMALL 0x0000001Au
#define CR_INVALID_DEVICE_ID 0x0000001Eu
#define CR_INVALID_MACHINENAME 0x0000002Fu

#define CM_LOCATE_DEVNODE_NORMAL 0x00000000u
#define CM_LOCATE_DEVNODE_PHANTOM 0x00000001u
#define CM_REENUMERATE_NORMAL 0x00000000u

#define INSTALLFLAG_FORCE 0x00000001u
#define SUOI_FORCEDELETE 0x00000001u
#define SPOST_NONE 0u
#define SPOST_PATH 1u
#define SP_COPY_DELETESOURCE 0x0000001u
#define SP_COPY_NEWER 0x0000004u
#define SP_COPY_NOOVERWRITE 0x0000008u

// SetupAPI's own error codes.
#define ERROR_INVALID_REG_PROPERTY 0xE0000209L
#define ERROR_INVALID_DEVINST_NAME 0xE0000205L
#define ERROR_NO_DEVICE_SELECTED 0xE0000211L
#define ERROR_INVALID_HWPROFILE 0xE0000210L
#define ERROR_INF_IN_USE_BY_DEVICES 0xE000023DL
#ifndef ERROR_INVALID_USER_BUFFER
#define ERROR_INVALID_USER_BUFFER 1784L
#endif

struct SP_DEVINFO_DATA {
  DWORD cbSize;
  GUID ClassGuid;
  DWORD DevInst;
  ULONG_PTR Reserved;
};
using PSP_DEVINFO_DATA = SP_DEVINFO_DATA*;
static_assert(sizeof(SP_DEVINFO_DATA) == 32 && offsetof(SP_DEVINFO_DATA, DevInst) == 20);

struct SP_DEVICE_INTERFACE_DATA {
  DWORD cbSize;
  GUID InterfaceClassGuid;
  DWORD Flags;
  ULONG_PTR Reserved;
};
using PSP_DEVICE_INTERFACE_DATA = SP_DEVICE_INTERFACE_DATA*;
static_assert(sizeof(SP_DEVICE_INTERFACE_DATA) == 32 && offsetof(SP_DEVICE_INTERFACE_DATA, Flags) == 20);
#define SPINT_ACTIVE 0x00000001u

struct SP_DEVICE_INTERFACE_DETAIL_DATA_W {
  DWORD cbSize;
  WCHAR DevicePath[1];
};
using PSP_DEVICE_INTERFACE_DETAIL_DATA_W = SP_DEVICE_INTERFACE_DETAIL_DATA_W*;
static_assert(sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W) == 8 && offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath) == 4);

struct SP_DEVINFO_LIST_DETAIL_DATA_W {
  DWORD cbSize;
  GUID ClassGuid;
  HANDLE RemoteMachineHandle;
  WCHAR RemoteMachineName[SP_MAX_MACHINENAME_LENGTH];
};
using PSP_DEVINFO_LIST_DETAIL_DATA_W = SP_DEVINFO_LIST_DETAIL_DATA_W*;
static_assert(sizeof(SP_DEVINFO_LIST_DETAIL_DATA_W) == 560 && offsetof(SP_DEVINFO_LIST_DETAIL_DATA_W, RemoteMachineHandle) == 24);

// Interface classes and setup classes the system uses.
inline constexpr GUID GUID_DEVINTERFACE_USBPRINT = {0x28D78FAD, 0x5A12, 0x11D1, {0xAE, 0x5B, 0x00, 0x00, 0xF8, 0x03, 0xA8, 0xC2}};
inline constexpr GUID GUID_DEVCLASS_PRINTER = {0x4D36E979, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};
inline constexpr GUID GUID_DEVCLASS_USB = {0x36FC9E60, 0xC465, 0x11CF, {0x80, 0x56, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID GUID_DEVCLASS_IMAGE = {0x6BDD1FC6, 0x810F, 0x11D0, {0xBE, 0xC7, 0x08, 0x00, 0x2B, 0xE2, 0x09, 0x2F}};

WINAPI_EXPORT HDEVINFO WINAPI SetupDiGetClassDevsW(const GUID* classGuid, PCWSTR enumerator, HWND parent, DWORD flags);
WINAPI_EXPORT HDEVINFO WINAPI SetupDiGetClassDevsExW(const GUID* classGuid, PCWSTR enumerator, HWND parent, DWORD flags,
                                                     HDEVINFO deviceInfoSet, PCWSTR machineName, PVOID reserved);
WINAPI_EXPORT BOOL WINAPI SetupDiDestroyDeviceInfoList(HDEVINFO set);
WINAPI_EXPORT BOOL WINAPI SetupDiEnumDeviceInfo(HDEVINFO set, DWORD index, PSP_DEVINFO_DATA data);
WINAPI_EXPORT BOOL WINAPI SetupDiGetDeviceInstanceIdW(HDEVINFO set, PSP_DEVINFO_DATA data, PWSTR id, DWORD size,
                                                      PDWORD requiredSize);
WINAPI_EXPORT BOOL WINAPI SetupDiGetDeviceRegistryPropertyW(HDEVINFO set, PSP_DEVINFO_DATA data, DWORD property,
                                                            PDWORD type, PBYTE buffer, DWORD size, PDWORD requiredSize);
WINAPI_EXPORT BOOL WINAPI SetupDiSetDeviceRegistryPropertyW(HDEVINFO set, PSP_DEVINFO_DATA data, DWORD property,
                                                            const BYTE* buffer, DWORD size);
WINAPI_EXPORT BOOL WINAPI SetupDiEnumDeviceInterfaces(HDEVINFO set, PSP_DEVINFO_DATA data, const GUID* interfaceClass,
                                                      DWORD index, PSP_DEVICE_INTERFACE_DATA interfaceData);
WINAPI_EXPORT BOOL WINAPI SetupDiGetDeviceInterfaceDetailW(HDEVINFO set, PSP_DEVICE_INTERFACE_DATA interfaceData,
                                                           PSP_DEVICE_INTERFACE_DETAIL_DATA_W detail, DWORD size,
                                                           PDWORD requiredSize, PSP_DEVINFO_DATA deviceData);
WINAPI_EXPORT BOOL WINAPI SetupDiGetDeviceInfoListDetailW(HDEVINFO set, PSP_DEVINFO_LIST_DETAIL_DATA_W detail);
WINAPI_EXPORT BOOL WINAPI SetupDiCallClassInstaller(DWORD function, HDEVINFO set, PSP_DEVINFO_DATA data);

WINAPI_EXPORT CONFIGRET WINAPI CM_Locate_DevNodeW(PDEVINST devInst, DEVINSTID_W id, ULONG flags);
WINAPI_EXPORT CONFIGRET WINAPI CM_Get_Device_ID_ExW(DEVINST devInst, PWSTR buffer, ULONG length, ULONG flags,
                                                    HMACHINE machine);
WINAPI_EXPORT CONFIGRET WINAPI CM_Get_Device_IDW(DEVINST devInst, PWSTR buffer, ULONG length, ULONG flags);
WINAPI_EXPORT CONFIGRET WINAPI CM_Reenumerate_DevNode(DEVINST devInst, ULONG flags);

WINAPI_EXPORT BOOL WINAPI UpdateDriverForPlugAndPlayDevicesW(HWND parent, LPCWSTR hardwareId, LPCWSTR fullInfPath,
                                                             DWORD installFlags, PBOOL rebootRequired);
WINAPI_EXPORT BOOL WINAPI DiUninstallDevice(HWND parent, HDEVINFO set, PSP_DEVINFO_DATA data, DWORD flags,
                                            PBOOL needReboot);

WINAPI_EXPORT BOOL WINAPI SetupCopyOEMInfW(PCWSTR sourceInf, PCWSTR mediaLocation, DWORD mediaType, DWORD copyStyle,
                                           PWSTR destination, DWORD destinationSize, PDWORD requiredSize,
                                           PWSTR* destinationComponent);
WINAPI_EXPORT BOOL WINAPI SetupUninstallOEMInfW(PCWSTR infFileName, DWORD flags, PVOID reserved);

WINAPI_EXPORT int WINAPI StringFromGUID2(REFGUID guid, WCHAR* buffer, int size);
