// DEVINST values of this process: each instance id gets one number on first
// use and keeps it, so that configuration-manager handles stay valid while the
// tree changes underneath them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/devices/setupapi.h"

namespace korla::devices {

DEVINST DevInstOf(std::u16string_view instanceId);
std::optional<std::u16string> InstanceIdOf(DEVINST devInst);

// Whether an enumerator text ("USB", "USBPRINT\MODEL", a whole instance id) selects a device.
bool EnumeratorSelects(std::u16string_view enumerator, std::u16string_view instanceId);

}  // namespace korla::devices
