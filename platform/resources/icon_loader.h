// LoadImageW for icons (inside korla_resources).
#pragma once

#include "platform/kernel/types.h"

namespace korla::resources {

HANDLE LoadIconImage(HINSTANCE instance, LPCWSTR name, int cx, int cy, UINT flags);

}  // namespace korla::resources
