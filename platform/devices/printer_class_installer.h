// What Windows' printer class installer does once a driver is bound to a
// printer device: the INF's printer driver is added to the spooler and, when
// no printer uses the device's port yet, a printer named after the model is
// created on it.
#pragma once

#include <string_view>

namespace korla::devices {

// `infPath` is the INF the driver came from, with the package's files beside
// it; `matchedId` the device id by which its model was chosen. False when the
// INF is no printer INF for that id or the spooler refuses the driver.
bool InstallPrinterForDevice(std::u16string_view instanceId, std::u16string_view infPath, std::u16string_view matchedId);

}  // namespace korla::devices
