// The system's icons (IDI_*), drawn at the size asked for.
#pragma once

#include <optional>

#include "platform/gdi/icon_file.h"

namespace korla::resources {

// Whether an id names one of the system's icons.
bool IsSystemIcon(LPCWSTR name);
// The picture of a system icon at size x size; nullopt for another id.
std::optional<gdi::IconImage> SystemIconImage(LPCWSTR name, LONG size);

}  // namespace korla::resources
