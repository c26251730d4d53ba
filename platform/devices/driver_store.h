// The machine's driver store and its OEM INF copies.
//
// A driver package is an INF and its files copied into
// C:\Windows\System32\DriverStore\FileRepository\<name>.inf_amd64_<hash>\ and,
// under a generated oem<N>.inf name, into the INF folder (with a precompiled
// oem<N>.PNF beside it). The registry records the packages under
// HKLM\SYSTEM\DriverDatabase\DriverPackages\<package> ("OemInf", "StoreInf")
// and a device's driver as Windows does: the device's "Driver" value names
// HKLM\SYSTEM\CurrentControlSet\Control\Class\{class}\<NNNN>, which holds
// "InfPath" (the oem<N>.inf name) and "MatchingDeviceId".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/types.h"

#define ERROR_DRIVER_PACKAGE_NOT_IN_STORE 0xE0000302L

namespace korla::devices {

struct DriverPackage {
  std::u16string name;      // "<name>.inf_amd64_<hash>"
  std::u16string storeInf;  // the INF inside the store folder
  std::u16string oemInf;    // "oem<N>.inf"
};

// C:\Windows\INF\<name>.
KORLA_EXPORT std::u16string OemInfPath(std::u16string_view oemInfName);

// Copies an INF into the INF folder under the first free oem<N>.inf name, or
// finds the copy already there with the same content. Returns the oem name;
// *existed tells which. nullopt with a Windows error in *error.
KORLA_EXPORT std::optional<std::u16string> CopyOemInf(std::u16string_view infPath, bool* existed, DWORD* error);
// Deletes oem<N>.inf and its PNF, and the store package made from it.
KORLA_EXPORT DWORD DeleteOemInf(std::u16string_view oemInfName);

// Adds the package of an INF to the store, with the files it lists from
// beside it: ERROR_SUCCESS, ERROR_ALREADY_EXISTS (*package then names the
// package already there), or the failure (ERROR_FILE_NOT_FOUND when a listed
// file is missing; nothing is stored then).
KORLA_EXPORT DWORD AddDriverPackage(std::u16string_view infPath, DriverPackage* package);
// The package of an INF given by its source path, its store path or its OEM copy.
KORLA_EXPORT std::optional<DriverPackage> FindDriverPackage(std::u16string_view infPath);
KORLA_EXPORT std::vector<DriverPackage> DriverPackages();
// Removes a package from the store; devices that used it lose their driver.
KORLA_EXPORT DWORD RemoveDriverPackage(const DriverPackage& package);

// Installs the driver of an OEM INF on a device, for the id it matched.
KORLA_EXPORT bool BindDriver(std::u16string_view instanceId, std::u16string_view oemInfName, std::u16string_view matchingId);
// The devices whose driver comes from an OEM INF.
KORLA_EXPORT std::vector<std::u16string> DevicesUsingInf(std::u16string_view oemInfName);
// The first of a device's hardware ids, then compatible ids, equal to one of
// `ids` (ignoring case).
KORLA_EXPORT std::optional<std::u16string> MatchingDeviceId(std::u16string_view instanceId,
                                                          const std::vector<std::u16string>& ids);
// The present devices with a hardware or compatible id equal to one of `ids` (ignoring case),
// each with the id that matched.
KORLA_EXPORT std::vector<std::pair<std::u16string, std::u16string>> PresentDevicesMatching(const std::vector<std::u16string>& ids);

}  // namespace korla::devices
