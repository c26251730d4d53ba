/*
 * Returns one of two static frame-name sets: the first when the driver name contains either model
 * string with exactly that case, else the second.
 */
#include "Flipwise/picture_set.h"

namespace flipwise {

const PictureSet& PictureSetOf(std::u16string_view driverName) {
  static const PictureSet kSeriesFrames{u"BITMAP1", u"BITMAP2", u"BITMAP3"};
  static const PictureSet kOtherFrames{u"BITMAP7", u"BITMAP8", u"BITMAP9"};
  const bool series = driverName.find(u"QX-T7731") != std::u16string_view::npos ||
                      driverName.find(u"QX-T7730") != std::u16string_view::npos;
  return series ? kSeriesFrames : kOtherFrames;
}

}  // namespace flipwise
