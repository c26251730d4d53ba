// Work on plug-and-play device nodes: flagging the printer's devices for
// reinstallation, uninstalling the product's USB devices with their drivers
// through newdev, and removing device nodes with the class installer. The
// texts that select devices come from the configuration, so a removal acts
// only on ids that begin with an enumerator and a device part.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win32.h"

namespace setup {


// Whether a text selects devices for removal: an enumerator, a backslash and
// a device part, without wildcards ("USBPRINT\MODEL" does, "USBPRINT" does not).
bool IsDeviceSelector(std::u16string_view text);
// Whether the instance id begins with a selector, letters A-Z in any case.
bool BeginsWithSelector(std::u16string_view instanceId, std::u16string_view selector);

// Sets CONFIGFLAG_REINSTALL on every device (of any class) of the enumerator.
// True when every one was flagged, also when there is none; an empty or
// wildcard enumerator flags nothing.
bool FlagDevicesForReinstall(PCWSTR enumerator);
// As above; true only when at least one device was flagged and none failed.
bool FlagAllDevicesForReinstall(PCWSTR enumerator);

// Removes with DIF_REMOVE the devices of the enumerator whose instance ids
// begin with one of the selectors (other texts select nothing). `heading` is
// written to the debugger first when given. 2 when the device set cannot be
// had, else 0.
DWORD RemoveSelectedDevices(PCWSTR enumerator, const std::vector<std::u16string>& selectors, PCWSTR heading);
// Uninstalls with newdev's DiUninstallDevice (System32 only) every device
// whose instance id begins with one of the selectors. 0 when newdev, the
// function or the device set cannot be had ("LoadLibrary fail" shown when
// newdev is missing), else 1.
DWORD UninstallSelectedDevices(const std::vector<std::u16string>& selectors);

// The configured forms of the walks above.
// Uninstalls the devices the USB_Info prefixes name (newdev, Windows 8 and later).
DWORD UninstallDevicesByNewdev();
// Removes the USBPRINT devices of the model's device flag text, or of every
// flag text for an empty model. 2 when the model has none.
DWORD DeleteUsbPrintDevices(PCWSTR model);
// Removes the USB scanner interfaces the ScannerInfo texts name.
DWORD DeleteDevices();

}  // namespace setup
