#include "ui/dll/ui_dll_fixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "ui/devmode/devmode_init.h"
#include "ui/devmode/fixed_text.h"
#include "ui/settings/cfg_file.h"
#include "ui/settings/settings_stores.h"

namespace korla::ui::testing {

UiDllTest::UiDllTest() {
  const std::filesystem::path dir = machine_.Host(kDriverFilesDir);
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(MQ4870UI_DLL, dir / "mq4870ui.dll");
  for (const char* dll : {"KVT30enus.dll", "KVT30zhcn.dll", "KVT30ResBmp.dll"})
    std::filesystem::copy_file(std::filesystem::path(KORLA_BIN_DIR) / dll, dir / dll);
  std::u16string path = std::u16string(kDriverFilesDir) + u"\\mq4870ui.dll";
  dll_ = LoadLibraryW(path.c_str());
  EXPECT_NE(dll_, nullptr);
}

UiDllTest::~UiDllTest() {
  if (dll_) FreeLibrary(dll_);
}

void UiDllTest::SetCountry(int code) {
  machine::Facts facts = machine::GetFacts();
  facts.countryCode = code;
  machine_.SetFacts(facts);
}

void UiDllTest::StoreCustomPaper(std::u16string_view name, SHORT code, SHORT width, SHORT length) {
  CustomPaperRecord paper{};
  paper.Width = width;
  paper.Length = length;
  CopyToField(paper.Name, name);
  paper.Code = code;
  paper.Unit = 1;
  CCustomPaperStore store;
  ASSERT_EQ(store.ResetFile(), 1);
  std::u16string item(name);
  ASSERT_EQ(store.SaveItem(item.c_str(), &paper, sizeof paper), 1);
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
  std::filesystem::remove(machine_.Host(kDriverFilesDir) / file);
}

DriverDevmode DriverRecord(std::u16string_view deviceName) {
  DriverDevmode record{};
  std::u16string name(deviceName);
  InitDriverDevmode(&record, name.c_str());
  return record;
}

}  // namespace korla::ui::testing
