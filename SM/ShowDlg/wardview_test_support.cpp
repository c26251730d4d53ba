/*
 * Provides the pop-up tests with a machine that has the status programs laid out in kFolder,
 * starts Wardview processes and keeps their handles, writes and reads printer sections of the data
 * file, and finds pop-ups by class and by the title made of the name and " Status". SetUp has to
 * run first, since it fills dataFile_, which Write, Value and WaitForValue use. TearDown ends
 * every process Start kept, plus any pop-up program the monitor started. Pictures of a window are
 * saved into a per-process temp folder, read back, then cut out or compared, and they are shifted
 * by the thin border between window and client area.
 */
#include "SM/ShowDlg/wardview_test_support.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>

#include "SM/common/data_file.h"
#include "SM/common/status_messages.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/process.h"
#include "platform/kernel/text.h"
#include "platform/testing/machine_processes.h"
#include "platform/testing/package_layout.h"
#include "platform/testing/start_program.h"

namespace korla::showdlg::testing {

namespace automation = korla::automation;
using korla::user::testing::Picture;
using korla::user::testing::ReadPicture;

void PopupTest::SetUp() {
  korla::machine::Facts facts;
  facts.timeScale = 0.1;
  machine_.SetFacts(facts);
  ASSERT_TRUE(korla::testing::LayOutFromPackage(
      kFolder, {"Driver/Wardview.exe", "Driver/Wardletenus.dll", "Driver/Wardletzhcn.dll", "Driver/Wardletgifrc.dll"}));
  // dataFile_ gets its path here; if building the path fails, the test stops before anything is
  // written.
  ASSERT_TRUE(sm::BuildDataFilePath(dataFile_, true));
}

void PopupTest::TearDown() {
  // On failure the debug log, the window list and the exit codes of the pop-up processes are
  // printed before the processes are killed.
  if (HasFailure()) {  // what the programs traced helps to see why
    std::ifstream log(korla::machine::DebugLogPath());
    std::cerr << "debug log:\n" << log.rdbuf() << "\nwindows:\n";
    for (const auto& window : automation::ListWindows())
      std::cerr << korla::text::Utf16ToUtf8(window.className) << " '" << korla::text::Utf16ToUtf8(window.text)
                << "' visible " << window.visible << "\n";
    for (HANDLE process : processes_) {
      DWORD code = 0;
      GetExitCodeProcess(process, &code);
      std::cerr << "pop-up process " << GetProcessId(process) << " exit code " << code << "\n";
    }
  }
  // Every handle Start kept is killed and closed here, so tests never close the handles they got
  // from Start.
  for (HANDLE process : processes_) {
    TerminateProcess(process, 1);
    CloseHandle(process);
  }
  // Pop-ups the monitor started, shown or still starting, end with the machine.
  korla::testing::EndProgramsNamed(sm::kPopupProgram);
}

HANDLE PopupTest::Start(std::u16string_view arguments) {
  HANDLE process = korla::testing::StartProgram(u"\"" + InFolder(u"Wardview.exe") + u"\" " + std::u16string(arguments));
  // A failed start returns nullptr and is not kept.
  if (process) processes_.push_back(process);
  return process;
}

void PopupTest::Write(LPCWSTR printer, const std::vector<std::pair<LPCWSTR, LPCWSTR>>& values) {
  for (const auto& [key, value] : values) sm::WriteDataValue(dataFile_, printer, key, value);
}

std::u16string PopupTest::Value(LPCWSTR printer, LPCWSTR key) const {
  // An absent key reads "<absent>"; a longer value is cut to the 511 characters the buffer holds.
  WCHAR text[512] = {};
  GetPrivateProfileStringW(printer, key, u"<absent>", text, 512, dataFile_);
  return text;
}

bool PopupTest::WaitForValue(LPCWSTR printer, LPCWSTR key, std::u16string_view value) const {
  return automation::WaitFor([&] { return Value(printer, key) == value; }, Patience());
}

HWND PopupTest::WaitForPopup(std::u16string_view printer) {
  const std::u16string title = std::u16string(printer) + u" Status";
  return automation::WaitForWindow(sm::kPopupClass, title.c_str(), Patience());
}

// Only visible windows count, so a pop-up that is still starting counts zero.
int PopupTest::CountPopups(std::u16string_view printer) {
  const std::u16string title = std::u16string(printer) + u" Status";
  int count = 0;
  for (const auto& window : automation::ListWindows())
    if (window.className == sm::kPopupClass && window.text == title && window.visible) ++count;
  return count;
}

std::u16string PopupTest::TextOf(HWND window, int id) {
  const auto control = automation::ReadControl(window, id);
  return control ? control->text : u"<none>";
}

HANDLE PopupTest::ProcessOf(HWND window) {
  DWORD id = 0;
  GetWindowThreadProcessId(window, &id);
  // SYNCHRONIZE allows waiting on the handle, and PROCESS_QUERY_INFORMATION allows reading the
  // exit code in TearDown; the caller closes the handle. A window with no process id gives
  // nullptr.
  return id ? OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, id) : nullptr;
}

namespace {

std::filesystem::path PictureFolder() {
  // The process id in the folder name keeps test processes running side by side from overwriting
  // each other's pictures.
  const auto folder = std::filesystem::temp_directory_path() / ("wardview-pictures-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  return folder;
}

// The offset of the client area in a picture of the whole pop-up: its
// thin border.
POINT ClientOffset() { return {GetSystemMetrics(SM_CXBORDER), GetSystemMetrics(SM_CYBORDER)}; }

// Works on a copy: it blanks the control's rectangle shifted by the border offset and skips pixels
// outside the picture. For example, an offset of (1,1) and a rect of (10,10)-(12,11) blank the
// pixels at (11,11) and (12,11).
Picture Without(Picture picture, RECT rect, POINT offset) {
  for (LONG y = rect.top; y < rect.bottom; ++y)
    for (LONG x = rect.left; x < rect.right; ++x) {
      const LONG px = x + offset.x, py = y + offset.y;
      if (px >= 0 && py >= 0 && px < picture.width && py < picture.height)
        picture.pixels[static_cast<std::size_t>(py * picture.width + px)] = 0;
    }
  return picture;
}

}  // namespace

::testing::AssertionResult LooksAsExpectedBut(HWND window, int leftOut, const std::string& name) {
  const auto actualPath = PictureFolder() / name;
  const auto expectedPath = std::filesystem::path(SHOWDLG_TESTDATA) / name;
  const auto control = automation::ReadControl(window, leftOut);
  if (!control || !automation::SavePicture(window, actualPath)) return ::testing::AssertionFailure() << "no picture";
  // With the variable set, the new picture replaces the expected one before the compare, so the
  // compare passes and the testdata is refreshed.
  if (std::getenv("KORLA_UPDATE_PICTURES"))
    std::filesystem::copy_file(actualPath, expectedPath, std::filesystem::copy_options::overwrite_existing);
  const Picture actual = ReadPicture(actualPath), expected = ReadPicture(expectedPath);
  const POINT offset = ClientOffset();
  if (actual.pixels.empty() || Without(actual, control->rect, offset) != Without(expected, control->rect, offset))
    return ::testing::AssertionFailure() << "compare " << actualPath << " with " << expectedPath;
  return ::testing::AssertionSuccess();
}

RECT ScreenRectOf(HWND window) {
  // The pointer, moved to the client area's corner, tells where that lies.
  POINT origin{};
  // The cursor's screen position at client (0,0), minus the border, gives the window's corner.
  // With the cursor at (500,300) and a border of 1, a 200x100 picture gives the rect
  // (499,299)-(699,399).
  if (!automation::MoveMouse(window, {0, 0}) || !GetCursorPos(&origin)) return {};
  const auto path = PictureFolder() / "whole.png";
  if (!automation::SavePicture(window, path)) return {};
  const Picture whole = ReadPicture(path);
  const POINT offset = ClientOffset();
  const LONG left = origin.x - offset.x, top = origin.y - offset.y;
  return {left, top, left + whole.width, top + whole.height};
}

Picture PictureOf(HWND window, int id) {
  const auto control = automation::ReadControl(window, id);
  // Each call overwrites the same file, so the result is a copy of the pixels and never a link to
  // that file.
  const auto path = PictureFolder() / "control.png";
  if (!control || !automation::SavePicture(window, path)) return {};
  const Picture whole = ReadPicture(path);
  const POINT offset = ClientOffset();
  Picture part{control->rect.right - control->rect.left, control->rect.bottom - control->rect.top, {}};
  for (LONG y = control->rect.top; y < control->rect.bottom; ++y)
    for (LONG x = control->rect.left; x < control->rect.right; ++x) {
      const LONG px = x + offset.x, py = y + offset.y;
      // Pixels past the picture's right or bottom edge read as 0.
      part.pixels.push_back(px < whole.width && py < whole.height ? whole.At(px, py) : 0);
    }
  return part;
}

}  // namespace korla::showdlg::testing
