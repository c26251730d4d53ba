// A test machine with the status programs installed in their folder, and
// the pop-ups they show, found and read through the automation interface.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/kernel/clock.h"
#include "platform/testing/temp_machine.h"
#include "platform/user/automation.h"
#include "platform/user/picture_test_support.h"
#include "platform/win32.h"

namespace korla::showdlg::testing {

inline constexpr char16_t kFolder[] = u"C:\\Program Files\\KORLA\\KVT30\\";
// Machine milliseconds to wait for a program to react: 30 seconds, and on
// the machine's fast clock never fewer on the host's, so that a busy host
// gets the time a program needs to start.
inline DWORD Patience() { return clock::AtLeastHostMs(30000); }

class PopupTest : public korla::testing::MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  static std::u16string InFolder(std::u16string_view file) { return kFolder + std::u16string(file); }
  // Starts Wardview.exe with this command line after its quoted path.
  HANDLE Start(std::u16string_view arguments);
  // Writes keys of a printer's section of Wardlet.dat.
  void Write(LPCWSTR printer, const std::vector<std::pair<LPCWSTR, LPCWSTR>>& values);
  std::u16string Value(LPCWSTR printer, LPCWSTR key) const;
  bool WaitForValue(LPCWSTR printer, LPCWSTR key, std::u16string_view value) const;
  // The pop-up of a printer (class "ShowDlg", the name and " Status"), once
  // it shows; nullptr when none did.
  static HWND WaitForPopup(std::u16string_view printer);
  // Pop-ups of a printer on the screen now.
  static int CountPopups(std::u16string_view printer);
  static std::u16string TextOf(HWND window, int id);
  // The process that owns a window, ended or not, for waiting on it.
  static HANDLE ProcessOf(HWND window);

  WCHAR dataFile_[MAX_PATH] = {};
  std::vector<HANDLE> processes_;
};

// The picture of a window with the rectangle of one control (client
// coordinates) left out, compared with the expected picture `name` of
// SM/ShowDlg/testdata (replaced with it when KORLA_UPDATE_PICTURES=1).
::testing::AssertionResult LooksAsExpectedBut(HWND window, int leftOut, const std::string& name);
// Where a pop-up of another process lies on the screen, found with the
// pointer and its picture; empty when it could not be read.
RECT ScreenRectOf(HWND window);
// The pixels of one control as the window shows them now.
korla::user::testing::Picture PictureOf(HWND window, int id);

}  // namespace korla::showdlg::testing
