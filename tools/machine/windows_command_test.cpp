// The window commands of korla-machine on a program of its own: the control
// gallery, found, read, acted on and pictured by the tool run as a process,
// as a person at a terminal would.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "platform/gdi/gdi.h"
#include "platform/resources/resources.h"
#include "platform/shell/notify_icon.h"
#include "platform/testing/spawn.h"
#include "platform/testing/temp_machine.h"
#include "platform/user/automation.h"
#include "platform/user/dialog.h"
#include "platform/user/paint.h"
#include "platform/user/picture_test_support.h"
#include "platform/user/user_test_support.h"
#include "tools/machine/tool_testing.h"

namespace {

using korla::machine_tool::testing::Says;
using korla::machine_tool::testing::Tool;
using korla::testing::Ran;

class WindowCommandTest : public korla::testing::MachineTest {
 protected:
  void SetUp() override {
    pid_ = korla::testing::Spawn({CONTROL_GALLERY});
    ASSERT_GT(pid_, 0);
  }
  void TearDown() override {
    if (pid_ <= 0) return;
    if (HWND dialog = korla::automation::WaitForWindow(WC_DIALOG, u"Control Gallery", 0))
      korla::automation::Click(dialog, IDCANCEL);
    korla::testing::Wait(pid_);
  }
  int pid_ = -1;
};

TEST_F(WindowCommandTest, APersonFindsReadsAndDrivesAnotherProgramsDialog) {
  const Ran waited = Tool({"wait", "#32770", "Control Gallery", "10000"});
  ASSERT_EQ(waited.exitCode, 0) << waited.err;
  const std::string window = waited.out.substr(0, waited.out.find('\n'));
  // The window a person sees heads the list; hidden windows (tool tips) come after every shown one.
  const Ran windows = Tool({"windows"});
  EXPECT_EQ(windows.out.substr(0, windows.out.find('\n')).find(window + "  pid"), 0u) << windows.out;
  EXPECT_NE(windows.out.find("\"Control Gallery\""), std::string::npos);
  bool hiddenSeen = false;
  std::istringstream listed(windows.out);
  for (std::string line; std::getline(listed, line);) {
    const bool hidden = line.find("  hidden") != std::string::npos;
    EXPECT_TRUE(hidden || !hiddenSeen) << "a shown window after a hidden one:\n" << windows.out;
    hiddenSeen = hiddenSeen || hidden;
  }
  EXPECT_TRUE(hiddenSeen) << windows.out;

  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::vector<const char*> words;  // what the message must name
  };
  for (const Case& c : std::vector<Case>{
           {{"act", window, "click", "1001"}, 0, {}},
           {{"act", window, "check", "1003", "1"}, 0, {}},
           {{"act", window, "check", "1003", "5"}, 2, {"0 (clear)", "2 (indeterminate)"}},
           {{"act", window, "click", "1101"}, 0, {}},
           {{"act", window, "type", "Office7"}, 0, {}},
           {{"act", window, "key", "a", "ctrl"}, 0, {}},
           {{"act", window, "key", "Tab"}, 0, {}},
           {{"act", window, "key", "F2", "SHIFT"}, 0, {}},
           {{"act", window, "set-text", "1102", "secret"}, 0, {}},
           {{"act", window, "choose", "1303", "Three"}, 0, {}},
           {{"act", window, "choose", "1303", "Four"}, 1, {"no item \"Four\"", "\"Three\""}},
           {{"act", window, "scroll", "1104", "vert", "linedown"}, 0, {}},
           {{"act", window, "click", "4242"}, 1, {"no control 4242", "korla-machine controls"}},
           {{"act", window, "click-at", "5", "5"}, 0, {}},
           {{"act", window, "click"}, 2, {"click takes"}},
           {{"act", window, "fly", "1001"}, 2, {"no verb \"fly\"", "double-click-at"}},
           {{"act", window, "key", "nosuchkey"}, 2, {"no key \"nosuchkey\"", "f12"}},
           {{"act", window, "scroll", "1104", "sideways", "linedown"}, 2, {"vert or horz"}},
           {{"act", window, "scroll", "1104", "vert", "down"}, 2, {"lineup", "bottom"}},
           {{"act", "window", "click", "1001"}, 2, {"not a window handle"}},
           {{"act", "0x7ffffff0", "click", "1001"}, 1, {"no window 0x7ffffff0", "korla-machine windows"}},
           {{"box", window}, 1, {"not a message box"}},
           {{"wait", "-", "No Such Window", "100"}, 1, {"within 100 ms"}},
           {{"wait", "-"}, 2, {"wait takes"}},
       }) {
    const Ran ran = Tool(c.args);
    EXPECT_EQ(ran.exitCode, c.exitCode) << c.args[0] << " " << c.args[c.args.size() - 1] << ": " << ran.err;
    EXPECT_TRUE(Says(ran.err, c.words)) << ran.err;
  }

  // The edit 1101 holds at most 8 characters: typing past its limit is a failure that says so.
  ASSERT_EQ(Tool({"act", window, "click", "1101"}).exitCode, 0);
  const Ran typed = Tool({"act", window, "type", "xyz"});
  EXPECT_EQ(typed.exitCode, 1);
  EXPECT_TRUE(Says(typed.err, {"took 1 of the 3", "at most 8"})) << typed.err;

  // The handle as listed, with or without its 0x; a multi-line text stays on its line.
  const Ran controls = Tool({"controls", window.substr(2)});
  ASSERT_EQ(controls.exitCode, 0) << controls.err;
  EXPECT_NE(controls.out.find("id 1003  Button  \"&Auto check\"  checked 1"), std::string::npos) << controls.out;
  EXPECT_NE(controls.out.find("id 1101  Edit  \"Office7x\""), std::string::npos) << controls.out;
  EXPECT_NE(controls.out.find("      \"Three\"\n"), std::string::npos) << "the items of a list";
  EXPECT_NE(controls.out.find("\"First line of the terms.\\r\\nSecond line."), std::string::npos) << controls.out;

  const auto picture = machine_.root() / "gallery.png";
  EXPECT_EQ(Tool({"picture", window, picture.string()}).exitCode, 0);
  EXPECT_TRUE(std::filesystem::exists(picture));
  // A relative path is the caller's, not the pictured program's (its current folder is another).
  const auto caller = machine_.root() / "caller";
  std::filesystem::create_directory(caller);
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(caller);
  const Ran relative = Tool({"picture", window, "relative.png"});
  std::filesystem::current_path(before);
  EXPECT_EQ(relative.exitCode, 0) << relative.err;
  EXPECT_TRUE(std::filesystem::exists(caller / "relative.png"));
  // The gallery's tool tips are windows that do not show until hovered over.
  std::istringstream lines(windows.out);
  std::string hidden;
  for (std::string line; std::getline(lines, line) && hidden.empty();)
    if (line.find("  hidden") != std::string::npos) hidden = line.substr(0, line.find(' '));
  ASSERT_FALSE(hidden.empty()) << windows.out;
  const Ran unseen = Tool({"picture", hidden, (machine_.root() / "hidden.png").string()});
  EXPECT_EQ(unseen.exitCode, 1);
  EXPECT_TRUE(Says(unseen.err, {"hidden"})) << unseen.err;
  EXPECT_FALSE(std::filesystem::exists(machine_.root() / "hidden.png"));

  const Ran ok = Tool({"act", window, "click", "1"});
  EXPECT_EQ(ok.exitCode, 0) << "OK ends the program: " << ok.err;
  EXPECT_EQ(ok.out, "the window closed\n");
  EXPECT_EQ(korla::testing::Wait(std::exchange(pid_, -1)), IDOK);
}

TEST_F(WindowCommandTest, APersonReadsTheWindowMenuAndClosesTheDialogByItsCloseBox) {
  const Ran waited = Tool({"wait", "#32770", "Control Gallery", "10000"});
  ASSERT_EQ(waited.exitCode, 0) << waited.err;
  const std::string window = waited.out.substr(0, waited.out.find('\n'));
  const Ran menu = Tool({"sysmenu", window});
  ASSERT_EQ(menu.exitCode, 0) << menu.err;
  EXPECT_EQ(menu.out, "0xf010  \"&Move\"\n-\n0xf060  \"&Close\\tAlt+F4\"  default\n");
  const Ran controls = Tool({"controls", window});
  EXPECT_NE(controls.out.find("msctls_progress32  \"\"  range 0..4 at 0"), std::string::npos) << controls.out;
  EXPECT_NE(controls.out.find("      [ ] \"Office\"  \""), std::string::npos) << "a list view's rows, checks and cells";
  EXPECT_EQ(Tool({"act", window, "choose-rows", "1502", "Office", "Attic"}).exitCode, 1) << "a list of single selection";
  EXPECT_EQ(Tool({"act", window, "choose-rows", "1502"}).exitCode, 2);
  EXPECT_EQ(Tool({"act", window, "click-row", "1502", "Attic", "ctrl"}).exitCode, 0);
  EXPECT_NE(Tool({"controls", window}).out.find("    * [ ] \"Attic\"  \""), std::string::npos) << "the row clicked is selected";
  EXPECT_EQ(Tool({"act", window, "click-row", "1502", "Garage"}).exitCode, 1);
  EXPECT_EQ(Tool({"act", window, "click-row", "1502", "Attic", "alt"}).exitCode, 2);
  EXPECT_EQ(Tool({"act", window, "close", "now"}).exitCode, 2);
  EXPECT_EQ(Tool({"sysmenu", "0x7ffffff0"}).exitCode, 1);
  EXPECT_EQ(Tool({"tray"}).out, "") << "the gallery shows no icon in the tray";
  EXPECT_EQ(Tool({"act", window, "tray", "1", "left"}).exitCode, 1);
  EXPECT_EQ(Tool({"act", window, "tray", "1", "middle"}).exitCode, 2);
  EXPECT_EQ(Tool({"act", window, "close"}).exitCode, 0);
  EXPECT_EQ(korla::testing::Wait(std::exchange(pid_, -1)), IDCANCEL) << "closing a dialog cancels it";
}

// Windows of the test's own process, pictured by the tool as another program
// pictures them: a thread of their own handles their messages meanwhile.
class PictureCommandTest : public korla::testing::MachineTest {
 protected:
  static constexpr LONG kNoiseWidth = 800, kNoiseHeight = 600;

  // Random pixels: the PNG of a window full of them is longer than a datagram holds.
  static LRESULT CALLBACK NoiseProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return DefWindowProcW(window, message, wParam, lParam);
    static const std::vector<DWORD> noise = [] {
      std::vector<DWORD> pixels(static_cast<std::size_t>(kNoiseWidth) * kNoiseHeight);
      std::uint32_t state = 12345;
      for (DWORD& pixel : pixels) pixel = (state = state * 1664525u + 1013904223u) >> 8;
      return pixels;
    }();
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), kNoiseWidth, -kNoiseHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    SetDIBitsToDevice(dc, 0, 0, kNoiseWidth, kNoiseHeight, 0, 0, 0, kNoiseHeight, noise.data(), &info, DIB_RGB_COLORS);
    EndPaint(window, &paint);
    return 0;
  }

  static std::string Handle(HWND window) {
    std::ostringstream out;
    out << "0x" << std::hex << reinterpret_cast<ULONG_PTR>(window);
    return out.str();
  }
};

TEST_F(PictureCommandTest, APictureLongerThanADatagramComesWholeAndAWindowOfNoSizeIsSaidToHaveNoneAndListedHidden) {
  HWND noisy = nullptr, empty = nullptr;
  korla::user::testing::InterfaceThread windows([&] {
    WNDCLASSEXW info{};
    info.cbSize = sizeof info;
    info.lpfnWndProc = NoiseProc;
    info.lpszClassName = u"KorlaNoise";
    RegisterClassExW(&info);
    noisy = CreateWindowExW(0, u"KorlaNoise", u"Noise", WS_POPUP | WS_VISIBLE, 0, 0, kNoiseWidth, kNoiseHeight, nullptr, nullptr,
                            nullptr, nullptr);
    // As the status monitor's window before it is opened: shown, but of no size.
    empty = CreateWindowExW(0, u"KorlaNoise", u"Empty", WS_POPUP | WS_VISIBLE, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  });
  ASSERT_TRUE(noisy && empty);

  const auto whole = machine_.root() / "noise.png";
  const Ran noise = Tool({"picture", Handle(noisy), whole.string()});
  ASSERT_EQ(noise.exitCode, 0) << noise.err;
  const auto here = korla::automation::TakePicture(noisy);
  ASSERT_EQ(here.outcome, korla::automation::PictureOutcome::kTaken);
  EXPECT_GT(here.png.size(), std::size_t{1} << 20) << "longer than the longest datagram";
  const auto picture = korla::user::testing::ReadPicture(whole);
  EXPECT_EQ(picture.width, kNoiseWidth);
  EXPECT_EQ(picture, korla::user::testing::DecodePicture(here.png));

  EXPECT_EQ(korla::automation::TakePicture(empty).outcome, korla::automation::PictureOutcome::kNoSize);
  const auto none = machine_.root() / "empty.png";
  const Ran sizeless = Tool({"picture", Handle(empty), none.string()});
  EXPECT_EQ(sizeless.exitCode, 1);
  EXPECT_TRUE(Says(sizeless.err, {"has no size"})) << sizeless.err;
  EXPECT_FALSE(std::filesystem::exists(none));
  // Listed as a person sees them: the window of no size among the hidden ones, as wait passes it by.
  const std::string listed = Tool({"windows"}).out;
  EXPECT_NE(listed.find("\"Noise\"\n"), std::string::npos) << listed;
  EXPECT_NE(listed.find("\"Empty\"  hidden\n"), std::string::npos) << listed;
  EXPECT_EQ(korla::automation::WaitForWindow(u"KorlaNoise", u"Empty", 0), nullptr);
  EXPECT_EQ(korla::automation::WaitForWindow(u"KorlaNoise", u"Noise", 0), noisy);
}

// The notification area is no window: its icons are pictured as a person
// sees them, the icons not hidden from the right, each in its place.
TEST_F(PictureCommandTest, TheNotificationAreaIsPicturedWithItsIcons) {
  HWND monitor = nullptr;
  korla::user::testing::InterfaceThread windows([&] {
    monitor = CreateWindowExW(0, u"Static", u"Monitor", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  });
  ASSERT_NE(monitor, nullptr);
  struct Icon {
    UINT id;
    LPCWSTR picture;
    bool hidden;
  };
  for (const Icon& icon : {Icon{1, IDI_WARNING, false}, Icon{2, IDI_ERROR, true}, Icon{3, IDI_INFORMATION, false}}) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = monitor;
    data.uID = icon.id;
    data.uFlags = NIF_ICON | NIF_STATE;
    data.hIcon = LoadIconW(nullptr, icon.picture);
    data.dwState = icon.hidden ? NIS_HIDDEN : 0;
    data.dwStateMask = NIS_HIDDEN;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  }
  const Ran hidden = Tool({"picture", Handle(monitor), (machine_.root() / "monitor.png").string()});
  EXPECT_EQ(hidden.exitCode, 1);
  EXPECT_TRUE(Says(hidden.err, {"is hidden", "korla-machine picture tray"})) << "a window in the tray is told where its icon is: "
                                                                            << hidden.err;
  const auto tray = machine_.root() / "tray.png";
  const Ran pictured = Tool({"picture", "tray", tray.string()});
  ASSERT_EQ(pictured.exitCode, 0) << pictured.err;
  EXPECT_TRUE(korla::user::testing::MatchesExpected(tray, "tray.png"));
}

TEST(ControlGallery, AnswersHelpWithoutOpeningItsDialog) {
  const Ran help = korla::testing::Run({CONTROL_GALLERY, "--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(Says(help.out, {"usage: control_gallery", "korla-machine"})) << help.out;
}

}  // namespace
