/*
 * Checks the frame set chosen for each model string, a lower-case name, another model and an empty
 * name. Only the first and third frames are compared, and the third is derived from the first:
 * "BITMAP1" expects "BITMAP3", "BITMAP7" expects "BITMAP9".
 */
#include "Flipwise/picture_set.h"

#include <gtest/gtest.h>

#include <string>

namespace flipwise {
namespace {

TEST(PictureSetTest, TheModelInTheDriverNameChoosesTheFrames) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"KORLA QX-T7730N Series", u"BITMAP1"}, {u"KORLA QX-T7731 PCL", u"BITMAP1"}, {u"QX-T7730", u"BITMAP1"},
      {u"KORLA qx-t7730N Series", u"BITMAP7"}, {u"KORLA QX-T7732", u"BITMAP7"},    {u"", u"BITMAP7"},
  };
  for (const auto& [driver, first] : cases) {
    const PictureSet& frames = PictureSetOf(driver);
    EXPECT_EQ(std::u16string(frames[0]), first);
    const char16_t last = first.back() == u'1' ? u'3' : u'9';
    EXPECT_EQ(std::u16string(frames[2]), first.substr(0, 6) + last);
  }
}

}  // namespace
}  // namespace flipwise
