// A person's mouse on the standard scroll bars of windows: the part under a
// point, where the bars are painted (on the left of mirrored windows and of
// windows that ask for it); a line for an arrow, a page for the track, the
// thumb dragged; disabled arrows and bars that do nothing; and what the mouse
// holds, shown pressed.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/testing/temp_machine.h"
#include "platform/user/automation.h"
#include "platform/user/message.h"
#include "platform/user/mouse.h"
#include "platform/user/picture_test_support.h"
#include "platform/user/scroll_bar.h"
#include "platform/user/user_test_support.h"
#include "platform/user/window.h"

namespace korla::user::testing {
namespace {

namespace automation = korla::automation;

struct Heard {
  UINT message;
  WORD code;
  WORD position;  // HIWORD of wParam
  int track;      // SIF_TRACKPOS as the message arrives
  bool operator==(const Heard&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Heard& h) {
  return out << (h.message == WM_VSCROLL ? "V" : "H") << h.code << "@" << h.position << "/" << h.track;
}

// What a window with both bars heard of them; it moves its bars as asked
// while it `follows`, and takes a picture of itself at the first message
// with the code `pictureAt`.
struct Probe {
  bool follows = false;
  std::optional<WORD> pictureAt;
  std::filesystem::path picture;

  std::vector<Heard> Take() {
    std::lock_guard guard(lock);
    return std::exchange(heard, {});
  }
  std::mutex lock;
  std::vector<Heard> heard;
};

LRESULT CALLBACK ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* probe = reinterpret_cast<Probe*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!probe || (message != WM_VSCROLL && message != WM_HSCROLL)) return DefWindowProcW(window, message, wParam, lParam);
  int bar = message == WM_VSCROLL ? SB_VERT : SB_HORZ;
  SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(window, bar, &info);
  WORD code = LOWORD(wParam);
  {
    std::lock_guard guard(probe->lock);
    probe->heard.push_back(Heard{message, code, HIWORD(wParam), info.nTrackPos});
  }
  if (probe->pictureAt == code) {
    probe->pictureAt.reset();
    automation::SavePicture(window, probe->picture);
  }
  if (!probe->follows) return 0;
  int to = info.nPos, page = static_cast<int>(info.nPage);
  switch (code) {
    case SB_LINEUP: --to; break;
    case SB_LINEDOWN: ++to; break;
    case SB_PAGEUP: to -= page; break;
    case SB_PAGEDOWN: to += page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: to = HIWORD(wParam); break;
    default: return 0;
  }
  SetScrollPos(window, bar, to, TRUE);
  return 0;
}

// A 200 x 150 window with a border at `at` on the screen. Its vertical bar
// runs 0 to 99 with a page of 10 at 30: 132 pixels tall, its track 100, so
// the thumb is 10 long and moves a pixel a position, at 17 + 30 from the
// window's top. Its horizontal bar runs 0 to 49 with a page of 10 at 10: 182
// wide, its track 150, so the thumb is 30 long and moves 3 pixels a
// position, at 17 + 30 from the bar's first end.
HWND MakeScrolled(POINT at, DWORD exStyle, DWORD bars, Probe* probe) {
  static bool registered = [] {
    WNDCLASSEXW info{};
    info.cbSize = sizeof info;
    info.lpfnWndProc = ProbeProc;
    info.lpszClassName = u"ScrollProbe";
    return RegisterClassExW(&info) != 0;
  }();
  EXPECT_TRUE(registered);
  HWND window = CreateWindowExW(exStyle, u"ScrollProbe", u"", WS_POPUP | WS_VISIBLE | WS_BORDER | bars, at.x, at.y, 200, 150,
                                nullptr, nullptr, nullptr, nullptr);
  SCROLLINFO vertical{sizeof vertical, SIF_ALL, 0, 99, 10, 30, 0};
  SetScrollInfo(window, SB_VERT, &vertical, TRUE);
  if (bars & WS_HSCROLL) {
    SCROLLINFO horizontal{sizeof horizontal, SIF_ALL, 0, 49, 10, 10, 0};
    SetScrollInfo(window, SB_HORZ, &horizontal, TRUE);
  }
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(probe));
  return window;
}

// A point given from the top-left corner of the window on the screen, in
// the window's client coordinates (mirrored as the window is).
POINT ClientPoint(HWND window, POINT fromCorner) {
  RECT rect{};
  GetWindowRect(window, &rect);
  POINT point{rect.left + fromCorner.x, rect.top + fromCorner.y};
  ScreenToClient(window, &point);
  return point;
}

LRESULT HitTest(HWND window, POINT fromCorner) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return SendMessageW(window, WM_NCHITTEST, 0, MAKELONG(rect.left + fromCorner.x, rect.top + fromCorner.y));
}

std::vector<WORD> Codes(const std::vector<Heard>& heard) {
  std::vector<WORD> codes;
  for (const Heard& h : heard) codes.push_back(h.code);
  return codes;
}

// Where two pictures of the same size differ, as a rectangle; empty when they do not.
RECT Difference(const Picture& a, const Picture& b) {
  if (a.width != b.width || a.height != b.height || a.pixels.empty()) return RECT{};
  RECT r{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  for (LONG y = 0; y < a.height; ++y)
    for (LONG x = 0; x < a.width; ++x)
      if (a.At(x, y) != b.At(x, y))
        r = RECT{std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1), std::max(r.bottom, y + 1)};
  return r.left == INT_MAX ? RECT{} : r;
}

bool Within(const RECT& inner, const RECT& outer) {
  return inner.left < inner.right && inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
         inner.bottom <= outer.bottom;
}

class ScrollBarMouseTest : public korla::testing::MachineTest {};

TEST_F(ScrollBarMouseTest, APointFallsOnThePartOfTheBarPaintedThere) {
  Probe plainProbe, mirroredProbe, leftProbe;
  HWND plain = nullptr, mirrored = nullptr, left = nullptr;
  InterfaceThread ui([&] {
    plain = MakeScrolled({100, 100}, 0, WS_VSCROLL | WS_HSCROLL, &plainProbe);
    mirrored = MakeScrolled({400, 100}, WS_EX_LAYOUTRTL, WS_VSCROLL | WS_HSCROLL, &mirroredProbe);
    // Its one bar runs the whole height: a track of 116, a thumb of 11 at 17 + 35.
    left = MakeScrolled({700, 100}, WS_EX_LEFTSCROLLBAR, WS_VSCROLL, &leftProbe);
  });
  struct Case {
    HWND window;
    Probe* probe;
    POINT at;  // from the window's top-left corner on the screen
    LRESULT hit;
    UINT message;  // the scroll message a click gives, or 0
    WORD code;
  } cases[] = {
      {plain, &plainProbe, {191, 8}, HTVSCROLL, WM_VSCROLL, SB_LINEUP},
      {plain, &plainProbe, {183, 16}, HTVSCROLL, WM_VSCROLL, SB_LINEUP},
      {plain, &plainProbe, {182, 8}, HTCLIENT, 0, 0},
      {plain, &plainProbe, {191, 17}, HTVSCROLL, WM_VSCROLL, SB_PAGEUP},
      {plain, &plainProbe, {191, 46}, HTVSCROLL, WM_VSCROLL, SB_PAGEUP},
      {plain, &plainProbe, {191, 47}, HTVSCROLL, WM_VSCROLL, SB_THUMBPOSITION},
      {plain, &plainProbe, {191, 56}, HTVSCROLL, WM_VSCROLL, SB_THUMBPOSITION},
      {plain, &plainProbe, {191, 57}, HTVSCROLL, WM_VSCROLL, SB_PAGEDOWN},
      {plain, &plainProbe, {191, 116}, HTVSCROLL, WM_VSCROLL, SB_PAGEDOWN},
      {plain, &plainProbe, {191, 117}, HTVSCROLL, WM_VSCROLL, SB_LINEDOWN},
      {plain, &plainProbe, {8, 140}, HTHSCROLL, WM_HSCROLL, SB_LINELEFT},
      {plain, &plainProbe, {30, 140}, HTHSCROLL, WM_HSCROLL, SB_PAGELEFT},
      {plain, &plainProbe, {60, 140}, HTHSCROLL, WM_HSCROLL, SB_THUMBPOSITION},
      {plain, &plainProbe, {120, 140}, HTHSCROLL, WM_HSCROLL, SB_PAGERIGHT},
      {plain, &plainProbe, {175, 140}, HTHSCROLL, WM_HSCROLL, SB_LINERIGHT},
      {plain, &plainProbe, {191, 140}, HTBORDER, 0, 0},  // the box between the bars
      {plain, &plainProbe, {100, 60}, HTCLIENT, 0, 0},
      // Mirrored: the vertical bar on the left, the horizontal one starting at the right.
      {mirrored, &mirroredProbe, {8, 8}, HTVSCROLL, WM_VSCROLL, SB_LINEUP},
      {mirrored, &mirroredProbe, {16, 8}, HTVSCROLL, WM_VSCROLL, SB_LINEUP},
      {mirrored, &mirroredProbe, {17, 8}, HTCLIENT, 0, 0},
      {mirrored, &mirroredProbe, {8, 52}, HTVSCROLL, WM_VSCROLL, SB_THUMBPOSITION},
      {mirrored, &mirroredProbe, {8, 125}, HTVSCROLL, WM_VSCROLL, SB_LINEDOWN},
      {mirrored, &mirroredProbe, {190, 140}, HTHSCROLL, WM_HSCROLL, SB_LINELEFT},
      {mirrored, &mirroredProbe, {170, 140}, HTHSCROLL, WM_HSCROLL, SB_PAGELEFT},
      {mirrored, &mirroredProbe, {153, 140}, HTHSCROLL, WM_HSCROLL, SB_PAGELEFT},
      {mirrored, &mirroredProbe, {152, 140}, HTHSCROLL, WM_HSCROLL, SB_THUMBPOSITION},
      {mirrored, &mirroredProbe, {123, 140}, HTHSCROLL, WM_HSCROLL, SB_THUMBPOSITION},
      {mirrored, &mirroredProbe, {122, 140}, HTHSCROLL, WM_HSCROLL, SB_PAGERIGHT},
      {mirrored, &mirroredProbe, {100, 140}, HTHSCROLL, WM_HSCROLL, SB_PAGERIGHT},
      {mirrored, &mirroredProbe, {25, 140}, HTHSCROLL, WM_HSCROLL, SB_LINERIGHT},
      {mirrored, &mirroredProbe, {8, 140}, HTBORDER, 0, 0},
      {mirrored, &mirroredProbe, {191, 8}, HTCLIENT, 0, 0},
      // The bar on the left.
      {left, &leftProbe, {8, 8}, HTVSCROLL, WM_VSCROLL, SB_LINEUP},
      {left, &leftProbe, {8, 51}, HTVSCROLL, WM_VSCROLL, SB_PAGEUP},
      {left, &leftProbe, {8, 57}, HTVSCROLL, WM_VSCROLL, SB_THUMBPOSITION},
      {left, &leftProbe, {8, 64}, HTVSCROLL, WM_VSCROLL, SB_PAGEDOWN},
      {left, &leftProbe, {8, 141}, HTVSCROLL, WM_VSCROLL, SB_LINEDOWN},
      {left, &leftProbe, {17, 8}, HTCLIENT, 0, 0},
      {left, &leftProbe, {191, 141}, HTCLIENT, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HitTest(c.window, c.at), c.hit) << c.at.x << "," << c.at.y;
    ASSERT_TRUE(automation::ClickAt(c.window, ClientPoint(c.window, c.at)));
    auto heard = c.probe->Take();
    if (!c.message) {
      EXPECT_EQ(heard, std::vector<Heard>{}) << c.at.x << "," << c.at.y;
      continue;
    }
    // The window does not move its bars: a click on the thumb leaves it where it was.
    int position = c.message == WM_HSCROLL ? 10 : 30;
    WORD at = c.code == SB_THUMBPOSITION ? static_cast<WORD>(position) : 0;
    EXPECT_EQ(heard, (std::vector<Heard>{{c.message, c.code, at, position}, {c.message, SB_ENDSCROLL, 0, position}}))
        << c.at.x << "," << c.at.y;
  }
}

TEST_F(ScrollBarMouseTest, AnArrowScrollsALineTheTrackAPageAndTheThumbFollowsTheDrag) {
  Probe probe;
  probe.follows = true;
  HWND window = nullptr;
  InterfaceThread ui([&] { window = MakeScrolled({100, 100}, 0, WS_VSCROLL | WS_HSCROLL, &probe); });
  auto clickAt = [&](POINT fromCorner) {
    EXPECT_TRUE(automation::ClickAt(window, ClientPoint(window, fromCorner)));
    return Codes(probe.Take());
  };
  EXPECT_EQ(clickAt({191, 125}), (std::vector<WORD>{SB_LINEDOWN, SB_ENDSCROLL}));
  EXPECT_EQ(GetScrollPos(window, SB_VERT), 31);
  EXPECT_EQ(clickAt({191, 8}), (std::vector<WORD>{SB_LINEUP, SB_ENDSCROLL}));
  EXPECT_EQ(GetScrollPos(window, SB_VERT), 30);
  EXPECT_EQ(clickAt({191, 100}), (std::vector<WORD>{SB_PAGEDOWN, SB_ENDSCROLL}));
  EXPECT_EQ(GetScrollPos(window, SB_VERT), 40);
  EXPECT_EQ(clickAt({120, 140}), (std::vector<WORD>{SB_PAGERIGHT, SB_ENDSCROLL}));
  EXPECT_EQ(GetScrollPos(window, SB_HORZ), 20);
  ASSERT_TRUE(automation::DoubleClickAt(window, ClientPoint(window, {191, 125})));
  EXPECT_EQ(Codes(probe.Take()), (std::vector<WORD>{SB_LINEDOWN, SB_ENDSCROLL, SB_LINEDOWN, SB_ENDSCROLL})) << "a second press scrolls again";
  EXPECT_EQ(GetScrollPos(window, SB_VERT), 42);

  // The thumb at 42 lies at 59 to 69; dragged 20 pixels down in four moves,
  // then to the end and beyond, then too far to the side.
  struct Drag {
    POINT from, to;
    std::vector<Heard> heard;
    int position;
  } drags[] = {
      {{191, 62},
       {191, 82},
       {{WM_VSCROLL, SB_THUMBTRACK, 47, 47},
        {WM_VSCROLL, SB_THUMBTRACK, 52, 52},
        {WM_VSCROLL, SB_THUMBTRACK, 57, 57},
        {WM_VSCROLL, SB_THUMBTRACK, 62, 62},
        {WM_VSCROLL, SB_THUMBPOSITION, 62, 62},
        {WM_VSCROLL, SB_ENDSCROLL, 0, 62}},
       62},
      {{191, 82},
       {191, 300},
       {{WM_VSCROLL, SB_THUMBTRACK, 90, 90}, {WM_VSCROLL, SB_THUMBPOSITION, 90, 90}, {WM_VSCROLL, SB_ENDSCROLL, 0, 90}},
       90},
      // Out of reach from 247 across: the thumb goes back until the pointer returns.
      {{191, 110},
       {291, 90},
       {{WM_VSCROLL, SB_THUMBTRACK, 85, 85},
        {WM_VSCROLL, SB_THUMBTRACK, 80, 80},
        {WM_VSCROLL, SB_THUMBTRACK, 90, 90},
        {WM_VSCROLL, SB_THUMBPOSITION, 90, 90},
        {WM_VSCROLL, SB_ENDSCROLL, 0, 90}},
       90},
      // The horizontal thumb at 20 lies at 77 to 107; three pixels a position.
      {{90, 140},
       {30, 140},
       {{WM_HSCROLL, SB_THUMBTRACK, 15, 15},
        {WM_HSCROLL, SB_THUMBTRACK, 10, 10},
        {WM_HSCROLL, SB_THUMBTRACK, 5, 5},
        {WM_HSCROLL, SB_THUMBTRACK, 0, 0},
        {WM_HSCROLL, SB_THUMBPOSITION, 0, 0},
        {WM_HSCROLL, SB_ENDSCROLL, 0, 0}},
       0},
  };
  for (const Drag& d : drags) {
    ASSERT_TRUE(automation::Drag(window, ClientPoint(window, d.from), ClientPoint(window, d.to)));
    EXPECT_EQ(probe.Take(), d.heard) << d.from.x << "," << d.from.y;
    EXPECT_EQ(GetScrollPos(window, d.heard.front().message == WM_VSCROLL ? SB_VERT : SB_HORZ), d.position);
  }
}

TEST_F(ScrollBarMouseTest, DisabledArrowsAndBarsAndABarOfNoUseDoNothing) {
  Probe probe;
  probe.follows = true;
  HWND window = nullptr;
  InterfaceThread ui([&] { window = MakeScrolled({100, 100}, 0, WS_VSCROLL | WS_HSCROLL, &probe); });
  auto clicks = [&](std::initializer_list<POINT> points) {
    for (POINT p : points) EXPECT_TRUE(automation::ClickAt(window, ClientPoint(window, p)));
    return Codes(probe.Take());
  };
  POINT up{191, 8}, down{191, 125}, trackAfter{191, 100}, right{175, 140};

  EnableScrollBar(window, SB_VERT, ESB_DISABLE_DOWN);
  EXPECT_EQ(clicks({down}), std::vector<WORD>{});
  EXPECT_EQ(clicks({up, trackAfter}), (std::vector<WORD>{SB_LINEUP, SB_ENDSCROLL, SB_PAGEDOWN, SB_ENDSCROLL}))
      << "the other arrow and the track still act";
  EXPECT_EQ(GetScrollPos(window, SB_VERT), 39);

  EnableScrollBar(window, SB_VERT, ESB_DISABLE_BOTH);
  EXPECT_EQ(HitTest(window, up), HTVSCROLL);
  EXPECT_EQ(clicks({up, down, trackAfter, {191, 60}}), std::vector<WORD>{});
  ASSERT_TRUE(automation::Drag(window, ClientPoint(window, {191, 60}), ClientPoint(window, {191, 90})));
  EXPECT_EQ(Codes(probe.Take()), std::vector<WORD>{});
  EXPECT_EQ(clicks({right}), (std::vector<WORD>{SB_LINERIGHT, SB_ENDSCROLL})) << "the other bar still acts";

  // A page as long as the range hides the bar; shown again, it is of no use.
  SCROLLINFO info{sizeof info, SIF_PAGE, 0, 0, 50, 0, 0};
  SetScrollInfo(window, SB_HORZ, &info, TRUE);
  ASSERT_FALSE(GetWindowLongW(window, GWL_STYLE) & WS_HSCROLL);
  ShowScrollBar(window, SB_HORZ, TRUE);
  EXPECT_EQ(clicks({right, {8, 140}, {100, 140}}), std::vector<WORD>{});
}

TEST_F(ScrollBarMouseTest, AHeldArrowShowsPressedAndAHeldThumbShowsWhereItIsDragged) {
  Probe probe;
  HWND window = nullptr;
  InterfaceThread ui([&] { window = MakeScrolled({400, 100}, WS_EX_LAYOUTRTL, WS_VSCROLL | WS_HSCROLL, &probe); });
  auto root = machine_.root();
  auto released = [&] {
    EXPECT_TRUE(automation::SavePicture(window, root / "released.png"));
    return ReadPicture(root / "released.png");
  };

  // The up arrow of the mirrored window lies at 1 to 17 from its left.
  probe.pictureAt = SB_LINEUP;
  probe.picture = root / "arrow.png";
  ASSERT_TRUE(automation::ClickAt(window, ClientPoint(window, {8, 8})));
  EXPECT_EQ(Codes(probe.Take()), (std::vector<WORD>{SB_LINEUP, SB_ENDSCROLL}));
  RECT changed = Difference(ReadPicture(probe.picture), released());
  EXPECT_TRUE(Within(changed, RECT{1, 1, 17, 17})) << changed.left << "," << changed.top << " " << changed.right << "," << changed.bottom;

  // The window does not follow: its thumb shows at 30 (47 to 57 from the
  // top) but at 35 while dragged there.
  probe.pictureAt = SB_THUMBTRACK;
  probe.picture = root / "thumb.png";
  ASSERT_TRUE(automation::Drag(window, ClientPoint(window, {8, 50}), ClientPoint(window, {8, 70})));
  EXPECT_EQ(probe.Take().front(), (Heard{WM_VSCROLL, SB_THUMBTRACK, 35, 35}));
  changed = Difference(ReadPicture(probe.picture), released());
  EXPECT_TRUE(Within(changed, RECT{1, 47, 17, 62})) << changed.left << "," << changed.top << " " << changed.right << "," << changed.bottom;
  EXPECT_GT(changed.bottom, 57) << "the thumb moved";
}

}  // namespace
}  // namespace korla::user::testing
