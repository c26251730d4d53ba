// A machine with the driver installed through the spooler as setup installs
// it: the UI DLL and its resource modules in the driver directory, the UI
// DLL also loaded by the test from there.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/spooler/winspool.h"
#include "platform/testing/temp_machine.h"
#include "platform/win32.h"
#include "ui/devmode/driver_devmode.h"

namespace korla::ui::testing {

inline constexpr std::u16string_view kDriverName = u"KORLA QX-T7730N Series";
inline constexpr std::u16string_view kDriverFilesDir = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3";

class UiDllTest : public ::testing::Test {
 protected:
  UiDllTest();
  ~UiDllTest() override;

  template <class Function>
  Function Export(const char* name) {
    auto address = GetProcAddress(dll_, name);
    EXPECT_NE(address, nullptr) << name;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(address));
  }

  // Adds a printer of the driver; the spooler tells the driver at once.
  void AddPrinter(std::u16string name, DWORD attributes = 0);
  // Opens a printer with all access; closed by the fixture.
  HANDLE Open(std::u16string name);
  // Shares printer `name` as `share` and connects to it as "\\srv\<share>",
  // another computer's printer.
  void ShareAndConnect(std::u16string name, std::u16string share);

  // Shows the document sheet of `printer` with `input` while `person` works
  // it from another thread, once the sheet is on the tab `tab`; the answer
  // of DocumentPropertiesW, its output in `out`. The sheet's title names
  // `queue`, when `printer` is a connection to it, else `printer`.
  LONG PromptSheet(std::u16string printer, const DriverDevmode& input, DriverDevmode& out, std::u16string_view tab,
                   const std::function<void(HWND)>& person, std::u16string_view queue = {});
  // Chooses the driver's language by its name ("Simplified_Chinese").
  void SetDriverLanguage(std::u16string_view language);
  // Chooses Arabic, a language read right to left, whose module is a copy of
  // the English one.
  void StageRightToLeftLanguage();
  // Keeps a picture of a window for review, under the pictures folder.
  static void SavePage(HWND window, const std::string& name);
  // Sets the user's country code, which chooses A4 or Letter.
  void SetCountry(int code);
  // Stores a custom paper in the user's settings file, entered in `unit` (1 millimetres, 2 inches).
  void StoreCustomPaper(std::u16string_view name, SHORT code, SHORT width, SHORT length, INT unit = 1);
  // Stores `record` as the user's favorite `name`.
  void StoreFavorite(std::u16string_view name, const DriverDevmode& record);
  // The bytes of the user's settings file (empty when there is none).
  std::string SettingsFileBytes();
  std::filesystem::path SettingsFile();
  void RemoveInstalled(const char* file);

  korla::testing::TempMachine machine_;
  HMODULE dll_ = nullptr;
  std::vector<HANDLE> opened_;
};

// A printer "Office" of the driver, whose document sheet the tests show.
class OfficeSheetTest : public UiDllTest {
 protected:
  void SetUp() override;
  // The printer's document defaults.
  DriverDevmode Defaults();

  HANDLE printer_ = nullptr;
};

// The driver's own record with its defaults, as the DLL would make it.
DriverDevmode DriverRecord(std::u16string_view deviceName = kDriverName);

}  // namespace korla::ui::testing
