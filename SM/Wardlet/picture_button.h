// The buttons that show pictures; plain buttons until the picture button
// class is there.
#pragma once

#include "platform/mfc/mfc.h"

namespace korla::wardlet {

using CPictureButton = CButton;

}  // namespace korla::wardlet
