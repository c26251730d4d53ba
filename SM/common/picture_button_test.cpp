// The picture button: which bitmap each state of the mouse and the focus
// shows, its size, and the see-through drawing, with the bitmaps of the
// English language module.
#include "SM/common/picture_button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SM/common/language_module_test_support.h"

namespace korla::sm {
namespace {

// The faces of the pop-up's dismiss button (bitmaps 135, 136, 137).
constexpr COLORREF kNormal = RGB(60, 120, 200);
constexpr COLORREF kHover = RGB(90, 160, 240);
constexpr COLORREF kPressed = RGB(20, 60, 130);
// This is the target's fill, so a pixel still of this colour was left alone by the drawing.
constexpr COLORREF kUntouched = RGB(1, 2, 3);

// Exposes the protected DrawItem so that tests can hand it a drawing request directly.
class DrawnButton : public CPictureButton {
 public:
  using CPictureButton::DrawItem;
};

class PictureButtonTest : public testing::LanguageModuleTest {
 protected:
  void SetUp() override {
    LanguageModuleTest::SetUp();
    // The base SetUp may have failed an assertion, and going on would use a module that isn't
    // loaded.
    if (HasFatalFailure()) return;
    parent_ = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    // A plain push button at (10, 20), 30 by 12, with control id 1113. Subclassing runs
    // PreSubclassWindow, which makes the button owner-drawn.
    HWND button = CreateWindowExW(0, u"BUTTON", u"", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 20, 30, 12, parent_,
                                  reinterpret_cast<HMENU>(1113), nullptr, nullptr);
    ASSERT_TRUE(button_.SubclassWindow(button));
  }
  void TearDown() override {
    // The button is unsubclassed before its parent is destroyed, since destroying the parent also
    // destroys the child.
    button_.UnsubclassWindow();
    DestroyWindow(parent_);
    LanguageModuleTest::TearDown();
  }
  // The colour in the middle of the button after a drawing request with
  // this item state, over a target filled with kUntouched.
  COLORREF DrawnColour(UINT state) {
    HDC dc = CreateCompatibleDC(nullptr);
    // The target is 70 by 18 and 32-bit, the size the normal bitmap gives the button.
    HBITMAP target = CreateBitmap(70, 18, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, target);
    HBRUSH fill = CreateSolidBrush(kUntouched);
    RECT all{0, 0, 70, 18};
    FillRect(dc, &all, fill);
    DeleteObject(fill);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.CtlID = 1113;
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = state;
    item.hwndItem = button_.m_hWnd;
    item.hDC = dc;
    item.rcItem = all;
    button_.DrawItem(&item);
    const COLORREF colour = GetPixel(dc, 35, 4);
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
    return colour;
  }

  HWND parent_ = nullptr;
  DrawnButton button_;
};

TEST_F(PictureButtonTest, SetBitmapsMakesItOwnerDrawnAndSizesItInPlace) {
  EXPECT_EQ(GetWindowLongW(button_.m_hWnd, GWL_STYLE) & BS_TYPEMASK, static_cast<LONG>(BS_OWNERDRAW));
  // Before SetBitmaps the source is none, so DrawItem paints nothing.
  EXPECT_EQ(DrawnColour(0), kUntouched);  // no pictures yet: nothing drawn
  // The arguments are normal, pressed, hover: 135 is normal, 137 pressed and 136 hover.
  button_.SetBitmaps(135, 137, 136);
  RECT rect{};
  GetWindowRect(button_.m_hWnd, &rect);
  MapWindowPoints(nullptr, parent_, reinterpret_cast<LPPOINT>(&rect), 2);
  // SWP_NOMOVE kept the place, and 70 by 18 is the size of bitmap 135.
  EXPECT_EQ(rect.left, 10);
  EXPECT_EQ(rect.top, 20);
  EXPECT_EQ(rect.right - rect.left, 70);
  EXPECT_EQ(rect.bottom - rect.top, 18);
}

TEST_F(PictureButtonTest, EachStateOfMouseAndFocusShowsItsBitmap) {
  button_.SetBitmaps(135, 137, 136);
  enum Event { kHoverStart, kLeave, kDown, kUp };
  const struct {
    const char* name;
    std::vector<Event> events;
    UINT state;
    COLORREF shown;
  } cases[] = {
      {"untouched", {}, 0, kNormal},
      {"hover", {kHoverStart}, 0, kHover},
      {"hover then leave", {kHoverStart, kLeave}, 0, kNormal},
      {"held down", {kHoverStart, kDown}, ODS_FOCUS | ODS_SELECTED, kPressed},
      {"released over it", {kHoverStart, kDown, kUp}, ODS_FOCUS, kHover},
      {"released, mouse gone", {kHoverStart, kDown, kUp, kLeave}, ODS_FOCUS, kNormal},
      {"held, focus lost", {kDown}, 0, kNormal},
      {"disabled under the mouse", {kHoverStart}, ODS_DISABLED, kNormal},
  };
  // Trace of "disabled under the mouse": hover is set, but ODS_DISABLED clears it, so the disabled
  // id, which is the normal one, shows.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts clean: the leave clears hover and tracking, and a request without focus
    // clears the press and the click.
    SendMessageW(button_.m_hWnd, WM_MOUSELEAVE, 0, 0);
    DrawnColour(0);  // forgets the press and the click
    for (Event event : c.events) {
      const UINT message[] = {WM_MOUSEHOVER, WM_MOUSELEAVE, WM_LBUTTONDOWN, WM_LBUTTONUP};
      // The Event enum's order indexes this message table, and each message goes straight through
      // the button's message map.
      SendMessageW(button_.m_hWnd, message[event], 0, MAKELONG(5, 5));
    }
    EXPECT_EQ(DrawnColour(c.state), c.shown);
    // Releases any capture a press left behind, so the next case starts free.
    ReleaseCapture();
  }
}

// A 4 x 4 picture keyed by its magenta top-left pixel, drawn over a pattern:
// where the picture is magenta the pattern stays.
TEST(DrawTransparentBitmap, PixelsOfTheTopLeftColourShowTheTarget) {
  korla::testing::TempMachine machine;
  constexpr COLORREF kKey = RGB(255, 0, 255), kInk = RGB(200, 0, 0);
  // 'k' cells take the key colour, and the top-left cell is 'k', so magenta is the see-through
  // colour.
  const char* const picture[] = {"k..k", ".kk.", "....", "kkkk"};
  HDC source = CreateCompatibleDC(nullptr), target = CreateCompatibleDC(nullptr);
  HBITMAP pictureBits = CreateBitmap(4, 4, 1, 32, nullptr), targetBits = CreateBitmap(6, 6, 1, 32, nullptr);
  HGDIOBJ oldSource = SelectObject(source, pictureBits), oldTarget = SelectObject(target, targetBits);
  // A black and green checkerboard, so each see-through pixel shows whether the target pixel under
  // it stayed.
  const auto pattern = [](int x, int y) { return (x + y) % 2 ? RGB(0, 0, 0) : RGB(0, 255, 0); };
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) SetPixel(target, x, y, pattern(x, y));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) SetPixel(source, x, y, picture[y][x] == 'k' ? kKey : kInk);
  // The picture leaves this DC before the call, because a bitmap can be selected into only one DC
  // at a time.
  SelectObject(source, oldSource);

  // The picture is drawn 4 by 4 at (1, 1) in a 6 by 6 target, so the one-pixel border lies outside
  // the copy.
  CPictureButton::DrawTransparentBitmap(target, pictureBits, 1, 1, 4, 4);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool inside = x >= 1 && x < 5 && y >= 1 && y < 5;
      const bool key = inside && picture[y - 1][x - 1] == 'k';
      // (1, 1) maps to picture cell (0, 0), a 'k', so it keeps pattern(1, 1), which is green; (2,
      // 1) maps to a '.', so it shows ink.
      EXPECT_EQ(GetPixel(target, x, y), inside && !key ? kInk : pattern(x, y)) << x << "," << y;
    }
  SelectObject(target, oldTarget);
  DeleteObject(pictureBits);
  DeleteObject(targetBits);
  DeleteDC(source);
  DeleteDC(target);
}

}  // namespace
}  // namespace korla::sm
