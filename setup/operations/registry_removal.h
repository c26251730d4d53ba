// Key walkers of the uninstaller under HKEY_LOCAL_MACHINE: emptying a key,
// deleting a key with everything below it, and the device-class keys whose
// driver description names one of the product's models.
#pragma once

#include <string>
#include <vector>

#include "platform/win32.h"

namespace setup {

inline constexpr const WCHAR* kPrinterClassKey = u"System\\CurrentControlSet\\Control\\Class\\{4D36E979-E325-11CE-BFC1-08002BE10318}";

// Deletes every key below root\path; the key and its values stay.
void DeleteRegistryTree(HKEY root, PCWSTR path);
// Deletes root\path with everything below it; true when it is gone
// afterwards, also when it was not there. `path` is a 520-character buffer
// extended while descending and restored; deeper paths are passed over.
bool DeleteRegistryKeyRecursive(HKEY root, WCHAR path[520]);
// Deletes the key below HKEY_LOCAL_MACHINE with everything below it when its
// "DriverDesc" equals the description exactly.
void DeleteKeyIfDriverDescMatches(PCWSTR path, PCWSTR description);
// Deletes the printer class subkeys whose "DriverDesc" equals one of the
// models exactly (leaf keys only). 3 when the class key does not open, else 0.
DWORD DeletePrinterClassKeysOf(const std::vector<std::u16string>& models);
// Examines each subkey of the class key present at the start once and
// deletes those whose "DriverDesc" is the scanner description.
void DeleteScannerKeysOf(PCWSTR classKey, const std::u16string& scannerDescription);

// The configured forms: the printer class keys of every configured model;
// the scanner keys of a model's SCANNERMENT/Element description below a
// class key; the product's key below `base` (the folder chain's first text
// names the brand key, the second the product key, each without its leading
// backslash), the brand key going only when nothing else is left in it.
// DeleteProductRegistryKeys gives 3 when the brand key does not open or the
// first chain text is empty, else 0.
DWORD DeletePrinterClassKeys();
void DeleteScannerRegistryKeys(PCWSTR classKey, PCWSTR model);
DWORD DeleteProductRegistryKeys(PCWSTR base);

}  // namespace setup
