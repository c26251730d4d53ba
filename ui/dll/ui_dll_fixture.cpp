#include "ui/dll/ui_dll_fixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/kernel/process.h"
#include "platform/testing/package_layout.h"
#include "platform/user/automation.h"

#include "ui/devmode/devmode_init.h"
#include "ui/devmode/fixed_text.h"
#include "ui/settings/cfg_file.h"
#include "ui/settings/settings_stores.h"

namespace korla::ui::testing {

namespace {

constexpr std::u16string_view kDriverDir = u"C:\\Windows\\System32\\spool\\drivers\\x64";

std::u16string InDriverDir(std::u16string_view file) { return std::u16string(kDriverDir) + u"\\" + std::u16string(file); }

}  // namespace

UiDllTest::UiDllTest() {
  // Setup leaves the driver's files in the driver directory and adds the
  // driver, which copies them into its version folder.
  const std::filesystem::path dir = machine_.Host(kDriverDir);
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(korla::testing::LayOutFromPackage(
      kDriverDir, {"Driver/mq4870dr.dll", "Driver/mq4870ui.dll", "Driver/KVT30enus.dll", "Driver/KVT30zhcn.dll",
                   "Driver/KVT30ResBmp.dll"}));

  std::u16string name(kDriverName), environment = u"Windows x64", driverPath = InDriverDir(u"mq4870dr.dll"),
      uiPath = InDriverDir(u"mq4870ui.dll"), datatype = u"RAW";
  std::u16string dependent(u"KVT30enus.dll\0KVT30zhcn.dll\0KVT30ResBmp.dll\0", 45);
  DRIVER_INFO_3W info{3, name.data(), environment.data(), driverPath.data(), uiPath.data(), uiPath.data(),
                      nullptr, dependent.data(), nullptr, datatype.data()};
  EXPECT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) << GetLastError();

  std::u16string path = std::u16string(kDriverFilesDir) + u"\\mq4870ui.dll";
  dll_ = LoadLibraryW(path.c_str());
  EXPECT_NE(dll_, nullptr);
}

UiDllTest::~UiDllTest() {
  for (HANDLE printer : opened_) ClosePrinter(printer);
  if (dll_) FreeLibrary(dll_);
}

void UiDllTest::AddPrinter(std::u16string name, DWORD attributes) {
  std::u16string driver(kDriverName), port = u"LPT1:";
  PRINTER_INFO_2W info{};
  info.pPrinterName = name.data();
  info.pPortName = port.data();
  info.pDriverName = driver.data();
  info.Attributes = attributes;
  HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(printer, nullptr) << GetLastError();
  ClosePrinter(printer);
}

HANDLE UiDllTest::Open(std::u16string name) {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  EXPECT_TRUE(OpenPrinterW(name.data(), &printer, &defaults)) << GetLastError();
  if (printer) opened_.push_back(printer);
  return printer;
}

void UiDllTest::ShareAndConnect(std::u16string name, std::u16string share) {
  HANDLE printer = Open(name);
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetPrinterW(printer, 2, buffer.data(), needed, &needed));
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
  info->Attributes |= PRINTER_ATTRIBUTE_SHARED;
  info->pShareName = share.data();
  ASSERT_TRUE(SetPrinterW(printer, 2, buffer.data(), 0));
  std::u16string connection = u"\\\\srv\\" + share;
  ASSERT_TRUE(AddPrinterConnectionW(connection.data())) << GetLastError();
}

LONG UiDllTest::PromptSheet(std::u16string printer, const DriverDevmode& input, DriverDevmode& out,
                            std::u16string_view tab, const std::function<void(HWND)>& person,
                            std::u16string_view queue) {
  const std::u16string title = (queue.empty() ? printer : std::u16string(queue)) + u" Printing Preferences";
  std::thread helper([&] {
    HWND sheet = korla::automation::WaitForWindow(nullptr, title.c_str());
    ASSERT_NE(sheet, nullptr);
    if (korla::automation::Settle(sheet, korla::automation::HangGuard()) &&
        korla::automation::ChooseItem(sheet, IDC_TABCONTROL, tab)) {
      person(sheet);
    } else {
      ADD_FAILURE() << "the sheet did not settle on its tab";
    }
    // A sheet a failed step left open would hold the modal call for ever: close it.
    if (::testing::Test::HasFailure() && IsWindow(sheet)) korla::automation::ClickCloseBox(sheet);
  });
  const LONG answer = DocumentPropertiesW(nullptr, nullptr, printer.data(), &out.Public,
                                          const_cast<DEVMODEW*>(&input.Public),
                                          DM_IN_PROMPT | DM_OUT_BUFFER | DM_IN_BUFFER);
  helper.join();
  return answer;
}

void OfficeSheetTest::SetUp() {
  AddPrinter(u"Office");
  printer_ = Open(u"Office");
}

DriverDevmode OfficeSheetTest::Defaults() {
  DriverDevmode record{};
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, nullptr, &record.Public, nullptr, DM_OUT_BUFFER), IDOK);
  return record;
}

void UiDllTest::SetDriverLanguage(std::u16string_view language) {
  HKEY key = nullptr;
  const std::u16string path = u"Software\\" + std::u16string(kDriverName), value(language);
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, u"Language", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR)));
  RegCloseKey(key);
}

void UiDllTest::StageRightToLeftLanguage() {
  const std::filesystem::path dir = machine_.Host(kDriverFilesDir);
  std::filesystem::copy_file(dir / "KVT30enus.dll", dir / "KVT30ar.dll");
  SetDriverLanguage(u"Arabic");
}

void UiDllTest::SavePage(HWND window, const std::string& name) {
  const std::filesystem::path folder = UI_PICTURES_DIR;
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(korla::automation::SavePicture(window, folder / name));
}

void UiDllTest::SetCountry(int code) {
  machine::Facts facts = machine::GetFacts();
  facts.countryCode = code;
  machine_.SetFacts(facts);
}

void UiDllTest::StoreCustomPaper(std::u16string_view name, SHORT code, SHORT width, SHORT length, INT unit) {
  CustomPaperRecord paper{};
  paper.Width = width;
  paper.Length = length;
  paper.ExactWidth = width;
  paper.ExactLength = length;
  CopyToField(paper.Name, name);
  paper.Code = code;
  paper.Unit = unit;
  CCustomPaperStore store;
  ASSERT_EQ(store.ResetFile(), 1);
  std::u16string item(name);
  ASSERT_EQ(store.SaveItem(item.c_str(), &paper, sizeof paper), 1);
}

void UiDllTest::StoreFavorite(std::u16string_view name, const DriverDevmode& record) {
  DriverDevmode copy = record;
  DevmodeFieldContext context{};
  context.Public = &copy.Public;
  context.Private = &copy.Private;
  const SettingsHolder holder{&context, &copy.Public, &copy.Private};
  CUIParamStore store;
  ASSERT_EQ(store.ResetFile(), 1);
  const std::u16string item(name);
  ASSERT_EQ(store.SaveItem(item.c_str(), &holder, sizeof holder), 1);
}

std::filesystem::path UiDllTest::SettingsFile() {
  WCHAR path[MAX_PATH];
  GetSettingsFilePath(path);
  return *machine::MapPath(FieldText(path));
}

std::string UiDllTest::SettingsFileBytes() {
  std::ifstream in(SettingsFile(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void UiDllTest::RemoveInstalled(const char* file) {
  ASSERT_TRUE(std::filesystem::remove(machine_.Host(kDriverFilesDir) / file));
}

DriverDevmode DriverRecord(std::u16string_view deviceName) {
  DriverDevmode record{};
  std::u16string name(deviceName);
  InitDriverDevmode(&record, name.c_str());
  return record;
}

}  // namespace korla::ui::testing
