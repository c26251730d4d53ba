// Text on device contexts.
#pragma once

#include "platform/gdi/dc.h"
#include "platform/gdi/fonts.h"

namespace korla::gdi {

// The DC's selected font realised for its device (height and width scaled
// by the logical-to-device transform); nullptr when no font file is found.
std::shared_ptr<RealizedFont> FontFor(DeviceContext& dc);

}  // namespace korla::gdi
