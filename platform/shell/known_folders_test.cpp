#include "platform/shell/known_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/kernel/strings.h"
#include "platform/kernel/text.h"
#include "platform/shell/admin.h"
#include "platform/testing/temp_machine.h"

namespace fs = std::filesystem;
using korla::testing::TempMachine;

namespace {

korla::machine::Facts Facts(const char16_t* user, bool x64, bool administrator) {
  korla::machine::Facts f;
  f.userName = user;
  f.is64Bit = x64;
  f.administrator = administrator;
  return f;
}

std::u16string Folder(int csidl) {
  WCHAR path[MAX_PATH] = u"garbage";
  const HRESULT hr = SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
  return hr == S_OK ? std::u16string(path) : u"<" + korla::text::Format(u"%08X", static_cast<DWORD>(hr)) + u">";
}

}  // namespace

TEST(KnownFolders, FixedPlacesOfTheMachineExistAlready) {
  TempMachine machine(Facts(u"Ada", true, true));
  struct Case {
    int csidl;
    std::u16string path;
  };
  const Case cases[] = {
      {CSIDL_APPDATA, u"C:\\Users\\Ada\\AppData\\Roaming"},
      {CSIDL_LOCAL_APPDATA, u"C:\\Users\\Ada\\AppData\\Local"},
      {CSIDL_COMMON_APPDATA, u"C:\\ProgramData"},
      {CSIDL_COMMON_DOCUMENTS, u"C:\\Users\\Public\\Documents"},
      {CSIDL_PROGRAM_FILES, u"C:\\Program Files"},
      {CSIDL_PROGRAM_FILESX86, u"C:\\Program Files (x86)"},
      {CSIDL_TEMPLATES, u"C:\\Users\\Ada\\AppData\\Roaming\\Microsoft\\Windows\\Templates"},
      {CSIDL_DESKTOPDIRECTORY, u"C:\\Users\\Ada\\Desktop"},
      {CSIDL_COMMON_DESKTOPDIRECTORY, u"C:\\Users\\Public\\Desktop"},
      {CSIDL_PROGRAMS, u"C:\\Users\\Ada\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"},
      {CSIDL_COMMON_PROGRAMS, u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"},
      {CSIDL_STARTMENU, u"C:\\Users\\Ada\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu"},
      {CSIDL_COMMON_STARTMENU, u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu"},
      {CSIDL_WINDOWS, u"C:\\Windows"},
      {CSIDL_SYSTEM, u"C:\\Windows\\System32"},
      {CSIDL_PERSONAL, u"C:\\Users\\Ada\\Documents"},
      {CSIDL_FONTS, u"C:\\Windows\\Fonts"},
      {0x7e, u"<80070057>"},  // not a known folder: E_INVALIDARG
  };
  for (const auto& c : cases) EXPECT_EQ(korla::text::Utf16ToUtf8(Folder(c.csidl)), korla::text::Utf16ToUtf8(c.path)) << c.csidl;

  char narrow[MAX_PATH];
  ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, narrow), S_OK);
  EXPECT_STREQ(narrow, "C:\\Program Files");
  EXPECT_TRUE(IsUserAnAdmin());
}

TEST(KnownFolders, MissingFoldersFailOrAreCreatedOnRequest) {
  TempMachine machine(Facts(u"Bo", false, false));
  EXPECT_EQ(Folder(CSIDL_PROGRAM_FILESX86), u"C:\\Program Files");  // a 32-bit machine
  EXPECT_FALSE(IsUserAnAdmin());

  fs::remove_all(machine.Host(u"C:\\Users\\Bo\\AppData\\Roaming"));
  EXPECT_EQ(Folder(CSIDL_APPDATA), u"<80070002>");
  char narrow[MAX_PATH];
  EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, narrow), E_FAIL);
  EXPECT_EQ(Folder(CSIDL_APPDATA | CSIDL_FLAG_DONT_VERIFY), u"C:\\Users\\Bo\\AppData\\Roaming");
  WCHAR path[MAX_PATH];
  EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_APPDATA, FALSE));
  EXPECT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_APPDATA, TRUE));
  EXPECT_TRUE(fs::is_directory(machine.Host(u"C:\\Users\\Bo\\AppData\\Roaming")));

  fs::remove_all(machine.Host(u"C:\\Users\\Bo\\AppData\\Roaming"));
  EXPECT_EQ(Folder(CSIDL_TEMPLATES | CSIDL_FLAG_CREATE), u"C:\\Users\\Bo\\AppData\\Roaming\\Microsoft\\Windows\\Templates");
  EXPECT_TRUE(fs::is_directory(machine.Host(u"C:\\Users\\Bo\\AppData\\Roaming\\Microsoft\\Windows\\Templates")));
}

TEST(KnownFolders, CreateDirectoryExMakesTheWholeChain) {
  TempMachine machine;
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, u"C:\\ProgramData\\KORLA\\KVT30\\Deep", nullptr), ERROR_SUCCESS);
  EXPECT_TRUE(fs::is_directory(machine.Host(u"C:\\ProgramData\\KORLA\\KVT30\\Deep")));
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, u"c:\\programdata\\korla", nullptr), ERROR_ALREADY_EXISTS);
  HANDLE h = CreateFileW(u"C:\\ProgramData\\file", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  CloseHandle(h);
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, u"C:\\ProgramData\\file", nullptr), ERROR_FILE_EXISTS);
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, u"C:\\ProgramData\\file\\sub", nullptr), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, u"relative\\dir", nullptr), ERROR_BAD_PATHNAME);
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, u"C:\\..\\..\\escape", nullptr), ERROR_BAD_PATHNAME);
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, (u"C:\\" + std::u16string(245, u'x')).c_str(), nullptr), ERROR_FILENAME_EXCED_RANGE);
}
