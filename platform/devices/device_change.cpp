#include "platform/devices/device_tree.h"

namespace korla::devices {

// Programs learn of new and vanished devices by enumerating again; the
// broadcast of WM_DEVICECHANGE (DBT_DEVNODES_CHANGED) to the top-level windows
// of the machine belongs here once the window system can post across
// processes.
void NotifyDeviceChange() {}

}  // namespace korla::devices
