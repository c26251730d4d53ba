#include "platform/kernel/module.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/kernel/clock.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/process.h"
#include "platform/kernel/text.h"
#include "platform/testing/temp_machine.h"

using namespace korla;

// The main program's own resource image.
extern "C" KORLA_EXPORT KORLA_RESOURCE_SECTION const unsigned char korla_resource_image[] = "program image";
extern "C" KORLA_EXPORT KORLA_RESOURCE_SECTION const std::size_t korla_resource_image_size = sizeof korla_resource_image - 1;

namespace {

constexpr char16_t kModule[] = u"C:\\Program Files\\Korla QX\\mq4870ui.dll";

class ModuleTest : public korla::testing::MachineTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kernel::InstallProgram(KORLA_TEST_MODULE, kModule));
    ::unsetenv("KORLA_TEST_MODULE_EVENTS");
  }
  void TearDown() override { ::unsetenv("KORLA_TEST_MODULE_REFUSE"); }

  static std::string Events() {
    const char* events = std::getenv("KORLA_TEST_MODULE_EVENTS");
    return events ? events : "";
  }
  void Write(std::u16string_view path, const std::string& bytes) {
    const auto host = machine_.Host(path);
    std::filesystem::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary) << bytes;
  }
};

std::string Text(std::span<const std::byte> bytes) { return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()); }

std::u16string FileName(HMODULE module) {
  WCHAR path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
  return std::u16string(path, n);
}

TEST_F(ModuleTest, CodeModuleLoadsStartsAndUnloadsOnce) {
  HMODULE module = LoadLibraryW(kModule);
  ASSERT_NE(module, nullptr) << GetLastError();
  EXPECT_EQ(Events(), "attach;");
  auto answer = reinterpret_cast<int (*)()>(reinterpret_cast<void*>(GetProcAddress(module, "TestModuleAnswer")));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(GetProcAddress(module, "GetTickCount"), nullptr);  // not the module's own
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  EXPECT_EQ(Text(modules::ResourceImage(module)), "module image");

  EXPECT_EQ(LoadLibraryW(u"c:\\program files\\korla qx\\MQ4870UI.DLL"), module);
  EXPECT_EQ(GetModuleHandleW(u"mq4870ui"), module);
  EXPECT_EQ(FileName(module), kModule);
  WCHAR shortBuffer[8];
  EXPECT_EQ(GetModuleFileNameW(module, shortBuffer, 8), 8u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(std::u16string(shortBuffer), u"C:\\Prog");

  HMODULE listed[8];
  DWORD needed = 0;
  ASSERT_TRUE(EnumProcessModules(GetCurrentProcess(), listed, sizeof listed, &needed));
  ASSERT_EQ(needed, 2 * sizeof(HMODULE));
  EXPECT_EQ(listed[0], GetModuleHandleW(nullptr));
  WCHAR name[64];
  ASSERT_EQ(GetModuleBaseNameW(GetCurrentProcess(), listed[1], name, 64), 12u);
  EXPECT_EQ(std::u16string(name), u"mq4870ui.dll");

  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(Events(), "attach;");
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(Events(), "attach;detach;");
  EXPECT_EQ(GetModuleHandleW(u"mq4870ui.dll"), nullptr);
  EXPECT_FALSE(FreeLibrary(module));
}

TEST_F(ModuleTest, StartUpCanRefuseTheLoad) {
  ::setenv("KORLA_TEST_MODULE_REFUSE", "1", 1);
  EXPECT_EQ(LoadLibraryW(kModule), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
  EXPECT_EQ(Events(), "attach;detach;");
  EXPECT_EQ(GetModuleHandleW(u"mq4870ui.dll"), nullptr);
}

TEST_F(ModuleTest, SystemNamesResolveToTheLayerAndCanBeAbsent) {
  HMODULE kernel32 = GetModuleHandleW(u"KERNEL32.DLL");
  ASSERT_NE(kernel32, nullptr);
  EXPECT_EQ(LoadLibraryW(u"kernel32"), kernel32);
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(kernel32, "GetTickCount")), reinterpret_cast<void*>(&GetTickCount));
  EXPECT_EQ(GetProcAddress(kernel32, "NoSuchFunction"), nullptr);
  EXPECT_EQ(FileName(kernel32), u"C:\\Windows\\System32\\kernel32.dll");
  EXPECT_TRUE(FreeLibrary(kernel32));

  for (const char16_t* name : {u"newdev.dll", u"wzcsapi", u"winspool.drv", u"iphlpapi.dll"}) {
    EXPECT_NE(LoadLibraryW(name), nullptr) << text::Utf16ToUtf8(name);
    modules::SetSystemDllAbsent(name, true);
    EXPECT_EQ(LoadLibraryW(name), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(GetModuleHandleW(name), nullptr);
    modules::SetSystemDllAbsent(name, false);
  }
  EXPECT_EQ(std::getenv("KORLA_ABSENT_DLLS"), nullptr);
}

TEST_F(ModuleTest, BareNamesAreSearchedSafely) {
  // A module planted in the current folder is never found by its bare name.
  ASSERT_TRUE(kernel::InstallProgram(KORLA_TEST_MODULE, u"C:\\Work\\newdev.dll"));
  ASSERT_TRUE(kernel::InstallProgram(KORLA_TEST_MODULE, u"C:\\Work\\planted.dll"));
  ASSERT_TRUE(machine::SetCurrentDirectory(u"C:\\Work"));
  EXPECT_EQ(LoadLibraryW(u"planted.dll"), nullptr);
  HMODULE newdev = LoadLibraryW(u"newdev.dll");  // the system's, not the planted one
  ASSERT_NE(newdev, nullptr);
  EXPECT_EQ(GetProcAddress(newdev, "TestModuleAnswer"), nullptr);
  modules::SetSystemDllAbsent(u"newdev.dll", true);
  EXPECT_EQ(LoadLibraryW(u"newdev.dll"), nullptr);
  modules::SetSystemDllAbsent(u"newdev.dll", false);
  EXPECT_EQ(Events(), "");

  // The program's folder, System32 and the Windows folder are searched.
  ASSERT_TRUE(kernel::InstallProgram(KORLA_TEST_MODULE, u"C:\\Windows\\korlaext.dll"));
  HMODULE found = LoadLibraryW(u"korlaext");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(FileName(found), u"C:\\Windows\\korlaext.dll");
  FreeLibrary(found);
}

TEST_F(ModuleTest, SearchingSystem32OnlyTakesNoOtherFolder) {
  for (const char16_t* file : {u"C:\\Windows\\planted.dll", u"C:\\Windows\\wzcsapi.dll"})
    ASSERT_TRUE(kernel::InstallProgram(KORLA_TEST_MODULE, file));
  HMODULE elsewhere = LoadLibraryW(u"planted.dll");
  ASSERT_NE(elsewhere, nullptr);  // the ordinary search takes the Windows folder
  EXPECT_EQ(LoadLibraryExW(u"planted.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  FreeLibrary(elsewhere);

  // An absent system DLL is not replaced by a file of its name elsewhere.
  EXPECT_NE(LoadLibraryExW(u"wzcsapi", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32), nullptr);
  modules::SetSystemDllAbsent(u"wzcsapi.dll", true);
  EXPECT_EQ(LoadLibraryExW(u"wzcsapi", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32), nullptr);
  HMODULE planted = LoadLibraryW(u"wzcsapi");
  EXPECT_NE(planted, nullptr);
  FreeLibrary(planted);
  modules::SetSystemDllAbsent(u"wzcsapi.dll", false);

  ASSERT_TRUE(kernel::InstallProgram(KORLA_TEST_MODULE, u"C:\\Windows\\System32\\planted.dll"));
  HMODULE system = LoadLibraryExW(u"planted.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(FileName(system), u"C:\\Windows\\System32\\planted.dll");
  FreeLibrary(system);
}

TEST_F(ModuleTest, ResourceOnlyModulesAndDataFiles) {
  const std::string emptyImage("KRES\1\0\0\0\0\0\0\0\0\0\0\0", 16);  // version 1, no resources
  Write(u"C:\\Program Files\\Korla QX\\KVT30enus.dll", emptyImage);
  HMODULE language = LoadLibraryW(u"C:\\Program Files\\Korla QX\\KVT30enus.dll");
  ASSERT_NE(language, nullptr);
  EXPECT_EQ(Text(modules::ResourceImage(language)), emptyImage);
  EXPECT_EQ(GetProcAddress(language, "DllMain"), nullptr);
  EXPECT_TRUE(FreeLibrary(language));

  // A code module as a data file: its resources, no start-up, no functions.
  HMODULE data = LoadLibraryExW(kModule, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(Events(), "");
  EXPECT_EQ(Text(modules::ResourceImage(data)), "module image");
  EXPECT_EQ(GetProcAddress(data, "TestModuleAnswer"), nullptr);
  EXPECT_TRUE(FreeLibrary(data));
  EXPECT_EQ(Events(), "");

  EXPECT_EQ(Text(modules::ResourceImage(nullptr)), "program image");
  EXPECT_EQ(Text(modules::ResourceImage(GetModuleHandleW(nullptr))), "program image");
  EXPECT_TRUE(modules::ResourceImage(GetModuleHandleW(u"user32.dll")).empty());
}

TEST_F(ModuleTest, DamagedOrMissingFilesFailCleanly) {
  std::ifstream elf(KORLA_TEST_MODULE, std::ios::binary);
  std::string head(200, '\0');
  elf.read(head.data(), head.size());
  struct Case {
    std::string bytes;
    DWORD error;
  } cases[] = {
      {"", ERROR_BAD_EXE_FORMAT},
      {"KRE", ERROR_BAD_EXE_FORMAT},
      {std::string("KRES\1\0\0\0\1\0\0\0\0\0\0\0", 16), ERROR_BAD_EXE_FORMAT},  // a resource missing from the image
      {"MZ\x90\0 not ours", ERROR_BAD_EXE_FORMAT},
      {head, ERROR_BAD_EXE_FORMAT},  // a cut-off code module
  };
  for (const auto& c : cases) {
    Write(u"C:\\Program Files\\Korla QX\\bad.dll", c.bytes);
    EXPECT_EQ(LoadLibraryW(u"C:\\Program Files\\Korla QX\\bad.dll"), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
  EXPECT_EQ(LoadLibraryW(u"C:\\Program Files\\Korla QX\\none.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(LoadLibraryW(u"nowhere.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(LoadLibraryW(u"C:\\..\\..\\etc\\passwd"), nullptr);
}

}  // namespace
