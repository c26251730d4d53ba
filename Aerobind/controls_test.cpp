// The wizard's pieces that need no printer: the key rules of the security
// page, the list page's texts, and the transparent picture control painted
// over a coloured background.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Aerobind/my_list_ctrl.h"
#include "Aerobind/ssid_detail_dlg.h"
#include "Aerobind/transparent_image.h"
#include "Aerobind/wifi_settings.h"
#include "platform/gdi/blit.h"
#include "platform/testing/temp_machine.h"
#include "platform/user/automation.h"
#include "platform/user/picture_test_support.h"

namespace aerobind {
namespace {

TEST(SecurityPage, TheKeyMustFitTheMode) {
  // A 64-character key made only of hex digits; oneG turns one character into a non-hex one.
  const std::u16string hex64(64, u'a');
  std::u16string oneG = hex64;
  oneG[10] = u'g';
  const struct {
    int mode;
    std::u16string key;
    bool fits;
  } cases[] = {
      {kModeWpa, u"1234567", false}, {kModeWpa, u"12345678", true},   {kModeWpa, oneG, false},
      {kModeWpa, hex64, true},       {kModeWpa, std::u16string(63, u'g'), true},
      {kModeWpa, u"0123456789ABCDEFabcdef0123456789ABCDEFabcdef0123456789ABCDEF0123", true},
      {kModeWep, u"1", true},        {kModeWep, u"", false},          {kModeNone, u"", true},
      {-1, u"12345678", false},
  };
  // The cases expect 8 to 63 characters of any kind or exactly 64 hex digits for WPA, any
  // non-empty key for WEP, an empty key for no security, and nothing for an unknown mode.
  for (const auto& c : cases)
    EXPECT_EQ(KeyFitsMode(c.mode, c.key), c.fits) << c.mode << " " << std::string(c.key.begin(), c.key.end());
}

TEST(SecurityPage, TheNameCountsAsChangedUnlessOnlyItsCaseDiffers) {
  WifiSettingsRecord settings;
  // SetSSID flags a change against the name it held before. Only a case-only difference clears the
  // flag, and the new spelling is still stored.
  settings.SetSSID(u"Office");
  EXPECT_NE(settings.ssidChanged, 0);
  settings.SetSSID(u"OFFICE");
  EXPECT_EQ(settings.ssidChanged, 0);
  EXPECT_EQ(settings.GetSSID(), u"OFFICE");
  settings.SetSSID(u"Lab");
  EXPECT_NE(settings.ssidChanged, 0);
  // After these name changes the result reads SETWIFI_ERR_FAIL.
  EXPECT_EQ(settings.result, SETWIFI_ERR_FAIL);
}

TEST(NetworkList, SignalAndModeTexts) {
  const struct {
    int rssi, percent;
  } signals[] = {{-70, 60}, {-40, 100}, {-100, 0}, {-99, 2}, {-50, 100}, {-120, 0}};
  // Between -100 and -50 the mapping is linear: -70 gives 2*(-70)+200 = 60 and -99 gives 2. Values
  // outside that range clamp to 0 and 100.
  for (const auto& s : signals) EXPECT_EQ(SignalPercent(s.rssi), s.percent) << s.rssi;
  const struct {
    int type;
    std::u16string text;
  } modes[] = {{1, u"WEP"},           {2, u"WPA/WPA2"},        {3, u"WPA/WPA2"},      {4, u"WPA_ENTERPRISE"},
               {5, u"WPA2_ENTERPRISE"}, {6, u"Security_Auto"}, {7, u"UNKNOWN"},       {-1, u"UNKNOWN"}};
  // Types 2 and 3 share one text, and anything outside 0 to 6 reads UNKNOWN. Type 0 loads a
  // resource text, so it is not checked here.
  for (const auto& m : modes) EXPECT_EQ(std::u16string(SecurityModeName(m.type)), m.text) << m.type;
  // Only characters from U+00A0 up are rejected, so DEL and the C1 controls pass while é fails.
  EXPECT_TRUE(IsShownText(u"Cafe \x7F\x9F"));
  EXPECT_FALSE(IsShownText(u"Caf\u00E9"));
}

// Both colours differ from the bitmap's white, so each pixel tells the background, the control and
// the figure apart.
constexpr COLORREF kBlue = RGB(0, 0, 255), kRed = RGB(255, 0, 0);

// A 20 by 10 picture control at (10, 10) of a blue window, showing a bitmap
// (none when `figure` is false and `white` too).
class TransparentImageTest : public korla::testing::MachineTest {
 protected:
  void SetUp() override {
    WNDCLASSW type{};
    type.lpfnWndProc = DefWindowProcW;
    // The class brush paints the parent blue, which is the colour the control must let through.
    type.hbrBackground = CreateSolidBrush(kBlue);
    type.lpszClassName = u"BlueBackground";
    RegisterClassW(&type);
    parent_ = CreateWindowExW(0, u"BlueBackground", u"", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, nullptr, nullptr, nullptr);
    HWND control = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE | SS_BITMAP, 10, 10, 20, 10, parent_,
                                   reinterpret_cast<HMENU>(1021), nullptr, nullptr);
    // Subclassing hands the static's painting to CTransparentImage.
    ASSERT_TRUE(image_.SubclassWindow(control));
  }
  void TearDown() override {
    image_.UnsubclassWindow();
    DestroyWindow(parent_);
    // Undoes the FailMaskBltAfter(0) set by the test below, so it does not carry into later tests.
    korla::gdi::FailMaskBltAfter(-1);
  }
  // A bitmap of the control's size: white, with a red 10 by 4 figure in its middle unless `white`.
  static HBITMAP Figure(bool white) {
    // 20 by 10 gives 200 white pixels in rows of 20.
    std::vector<DWORD> pixels(200, 0x00FFFFFF);  // 0x00RRGGBB rows of 32-bit pixels
    for (int y = 3; y < 7 && !white; ++y)
      for (int x = 5; x < 15; ++x) pixels[static_cast<std::size_t>(y * 20 + x)] = 0x00FF0000;
    return CreateBitmap(20, 10, 1, 32, pixels.data());
  }
  korla::user::testing::Picture Painted(const std::string& name) {
    const auto path = std::filesystem::path(KORLA_PICTURE_DIR) / name;
    std::filesystem::create_directories(path.parent_path());
    // The whole parent is saved, so both the blue background and the control's painting are in the
    // picture.
    EXPECT_TRUE(korla::automation::SavePicture(parent_, path));
    return korla::user::testing::ReadPicture(path);
  }
  HWND parent_ = nullptr;
  CTransparentImage image_;
};

TEST_F(TransparentImageTest, OnlyTheFigureCoversTheBackground) {
  image_.SetBitmap(Figure(false));
  const auto picture = Painted("transparent-figure.png");
  ASSERT_EQ(picture.width, 40);
  for (LONG y = 0; y < 30; ++y)
    for (LONG x = 0; x < 40; ++x) {
      // The control sits at (10, 10), so the figure's bitmap pixels land at x 15 to 24 and y 13 to
      // 16 of the parent.
      const bool inFigure = x >= 15 && x < 25 && y >= 13 && y < 17;
      EXPECT_EQ(picture.At(x, y), inFigure ? kRed : kBlue) << x << "," << y;
    }
  // The plain blits that stand in when MaskBlt fails give the same pixels.
  korla::gdi::FailMaskBltAfter(0);
  // Invalidate forces a repaint through the fallback path before the second picture is taken.
  image_.Invalidate();
  EXPECT_EQ(Painted("transparent-figure-without-maskblt.png"), picture);
}

TEST_F(TransparentImageTest, AWhiteBitmapShowsNothingAndNoBitmapPaintsAsAStatic) {
  // Taken before any bitmap is set, so the control paints as a plain static.
  const auto background = Painted("transparent-none.png");
  image_.SetBitmap(Figure(true));
  const auto white = Painted("transparent-white.png");
  // An all-white bitmap covers nothing: every pixel, the control's area included, stays blue.
  for (COLORREF pixel : white.pixels) EXPECT_EQ(pixel, kBlue);
  // The point (20, 15) lies inside the control, which without a bitmap paints its own background.
  EXPECT_NE(background.At(20, 15), kBlue);  // the static's own background
}

}  // namespace
}  // namespace aerobind
