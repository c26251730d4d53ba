// The device interface path of the USB printer on a spooler port ("USB001"),
// which CreateFileW opens to talk to the printer directly.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32.h"

namespace korla::ui {

// True with the path of the first present USB printing interface whose port
// number names `portName` (case ignored); false with an empty path otherwise.
bool GetUsbDevicePath(LPCWSTR portName, WCHAR (&path)[MAX_PATH]);

// The port the USB printing class driver gave an interface: "USB" and at
// least three digits, from the "Port Number" of its DeviceClasses key. False
// for an interface of the IEEE 1284.4 stack ("#dot4#" in its path) and when
// the key or value is missing. Read-only, so a lookup never makes keys.
bool PortOfInterface(std::u16string_view classText, std::u16string_view devicePath, std::u16string& port);

// The device path of one interface of the set, cut to MAX_PATH - 1; false
// when its detail cannot be read.
bool DevicePathOf(HDEVINFO set, SP_DEVICE_INTERFACE_DATA& data, std::u16string& path);

}  // namespace korla::ui
