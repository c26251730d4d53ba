#include "platform/registry/registry.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/kernel/text.h"
#include "platform/testing/spawn.h"
#include "platform/testing/temp_machine.h"

namespace {

using korla::testing::MachineTest;
using korla::testing::Spawn;
using korla::testing::Wait;

class Registry : public MachineTest {
 protected:
  void TearDown() override {
    for (HKEY key : opened_) RegCloseKey(key);
  }

  HKEY Create(HKEY parent, const char16_t* path, DWORD* disposition = nullptr) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(parent, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, disposition), ERROR_SUCCESS);
    opened_.push_back(key);
    return key;
  }

  HKEY Open(HKEY parent, const char16_t* path, REGSAM access = KEY_READ) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(parent, path, 0, access, &key), ERROR_SUCCESS);
    opened_.push_back(key);
    return key;
  }

  static LONG SetString(HKEY key, const char16_t* name, std::u16string_view value, DWORD type = REG_SZ) {
    return RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(value.data()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
  }

  static LONG SetDword(HKEY key, const char16_t* name, DWORD value) {
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  }

  static std::u16string GetString(HKEY key, const char16_t* name) {
    WCHAR buffer[256] = {};
    DWORD size = sizeof buffer;
    EXPECT_EQ(RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<LPBYTE>(buffer), &size), ERROR_SUCCESS);
    return buffer;
  }

  static std::vector<std::u16string> SubkeyNames(HKEY key) {
    std::vector<std::u16string> names;
    WCHAR name[256];
    for (DWORD i = 0;; ++i) {
      DWORD size = 256;
      if (RegEnumKeyExW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      names.emplace_back(name, size);
    }
    return names;
  }

  static std::vector<std::u16string> ValueNames(HKEY key) {
    std::vector<std::u16string> names;
    WCHAR name[256];
    for (DWORD i = 0;; ++i) {
      DWORD size = 256;
      if (RegEnumValueW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      names.emplace_back(name, size);
    }
    return names;
  }

  void SetUser(bool administrator, bool elevated) {
    korla::machine::Facts facts;
    facts.administrator = administrator;
    facts.elevated = elevated;
    machine_.SetFacts(facts);
  }

  std::vector<HKEY> opened_;
};

using Names = std::vector<std::u16string>;

TEST_F(Registry, CreatesOpensAndIgnoresCaseKeepingSpelling) {
  DWORD disposition = 0;
  HKEY key = Create(HKEY_LOCAL_MACHINE, u"Software\\KORLA QX-T7730N Series\\Options", &disposition);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\korla qx-t7730n series\\OPTIONS\\", &disposition);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));

  ASSERT_EQ(SetString(key, u"Language", u"English"), ERROR_SUCCESS);
  ASSERT_EQ(SetString(key, u"LANGUAGE", u"German"), ERROR_SUCCESS);  // the same value
  EXPECT_EQ(ValueNames(key), Names{u"Language"});
  EXPECT_EQ(GetString(Open(HKEY_LOCAL_MACHINE, u"software\\KORLA qx-t7730n SERIES\\options"), u"language"), u"German");
  EXPECT_EQ(SubkeyNames(Open(HKEY_LOCAL_MACHINE, u"Software")), (Names{u"Classes", u"Microsoft", u"KORLA QX-T7730N Series"}));

  // NULL or empty subkeys reopen the key itself; RegOpenKeyW/RegCreateKeyW hand back the same handle.
  HKEY same = nullptr;
  EXPECT_EQ(RegOpenKeyW(key, nullptr, &same), ERROR_SUCCESS);
  EXPECT_EQ(same, key);
  EXPECT_EQ(RegCreateKeyW(key, u"", &same), ERROR_SUCCESS);
  EXPECT_EQ(same, key);
  EXPECT_EQ(GetString(Open(key, u""), u"Language"), u"German");
}

TEST(MachineKeys, ANewMachineKnowsItsShellFoldersAndProfiles) {
  korla::machine::Facts facts;
  facts.userName = u"Ada";
  korla::testing::TempMachine machine(facts);
  struct Case {
    HKEY root;
    const char16_t* key;
    const char16_t* value;
    DWORD type;
    const char16_t* data;
  } cases[] = {
      {HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", u"Common Programs", REG_SZ,
       u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"},
      {HKEY_CURRENT_USER, u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", u"Desktop", REG_SZ,
       u"C:\\Users\\Ada\\Desktop"},
      {HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\S-1-5-18", u"ProfileImagePath",
       REG_EXPAND_SZ, u"%systemroot%\\system32\\config\\systemprofile"},
      {HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\S-1-5-20", u"ProfileImagePath",
       REG_EXPAND_SZ, u"%systemroot%\\ServiceProfiles\\NetworkService"},
      {HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\S-1-5-21-1000-2000-3000-1001",
       u"ProfileImagePath", REG_EXPAND_SZ, u"C:\\Users\\Ada"},
  };
  for (const auto& c : cases) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(c.root, c.key, 0, KEY_READ, &key), ERROR_SUCCESS) << korla::text::Utf16ToUtf8(c.key);
    WCHAR data[MAX_PATH] = {};
    DWORD type = 0, size = sizeof data;
    EXPECT_EQ(RegQueryValueExW(key, c.value, nullptr, &type, reinterpret_cast<LPBYTE>(data), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(std::u16string(data), c.data);
    RegCloseKey(key);
  }
  // The programs started at every logon: none yet, but the key is there.
  HKEY run = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", 0, KEY_READ | KEY_WRITE, &run),
            ERROR_SUCCESS);
  RegCloseKey(run);

  // What a test or program removes stays removed.
  HKEY explorer = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer", 0, KEY_ALL_ACCESS, &explorer),
            ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteTreeW(explorer, u"Shell Folders"), ERROR_SUCCESS);
  RegCloseKey(explorer);
  korla::machine::Reload();  // the database is opened anew
  HKEY gone = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0,
                          KEY_READ, &gone),
            ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, ReturnCodes) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Codes");
  Create(key, u"Child");
  ASSERT_EQ(SetDword(key, u"Number", 7), ERROR_SUCCESS);
  HKEY readOnly = Open(HKEY_CURRENT_USER, u"Software\\Codes", KEY_READ);
  HKEY writeOnly = Open(HKEY_CURRENT_USER, u"Software\\Codes", KEY_WRITE);
  const std::u16string longKey(256, u'k'), longValue(16384, u'v');
  const std::u16string okKey(255, u'k');
  HKEY out = nullptr;
  DWORD size = 4;
  BYTE data[4];
  WCHAR name[16];
  struct Case {
    const char* what;
    std::function<LONG()> call;
    LONG expected;
  };
  const Case cases[] = {
      {"open missing", [&] { return RegOpenKeyExW(key, u"Missing", 0, KEY_READ, &out); }, ERROR_FILE_NOT_FOUND},
      {"open missing deeper", [&] { return RegOpenKeyExW(key, u"Missing\\Deeper", 0, KEY_READ, &out); }, ERROR_FILE_NOT_FOUND},
      {"query missing", [&] { return RegQueryValueExW(key, u"Missing", nullptr, nullptr, data, &size); }, ERROR_FILE_NOT_FOUND},
      {"delete missing value", [&] { return RegDeleteValueW(key, u"Missing"); }, ERROR_FILE_NOT_FOUND},
      {"delete missing key", [&] { return RegDeleteKeyW(key, u"Missing"); }, ERROR_FILE_NOT_FOUND},
      {"delete key with subkeys", [&] { return RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Codes"); }, ERROR_ACCESS_DENIED},
      {"delete a root", [&] { return RegDeleteKeyW(HKEY_CURRENT_USER, u""); }, ERROR_ACCESS_DENIED},
      {"enumerate past the end", [&] { return RegEnumKeyW(key, 1, name, 16); }, ERROR_NO_MORE_ITEMS},
      {"enumerate values past the end",
       [&] {
         DWORD n = 16;
         return RegEnumValueW(key, 1, name, &n, nullptr, nullptr, nullptr, nullptr);
       },
       ERROR_NO_MORE_ITEMS},
      {"close twice", [&] { return RegCloseKey(reinterpret_cast<HKEY>(0x7777)); }, ERROR_INVALID_HANDLE},
      {"unknown handle", [&] { return RegOpenKeyExW(reinterpret_cast<HKEY>(0x7777), u"x", 0, KEY_READ, &out); }, ERROR_INVALID_HANDLE},
      {"key name too long", [&] { return RegCreateKeyExW(key, longKey.c_str(), 0, nullptr, 0, KEY_READ, nullptr, &out, nullptr); },
       ERROR_INVALID_PARAMETER},
      {"open name too long", [&] { return RegOpenKeyExW(key, longKey.c_str(), 0, KEY_READ, &out); }, ERROR_INVALID_PARAMETER},
      {"value name too long", [&] { return SetDword(key, longValue.c_str(), 1); }, ERROR_INVALID_PARAMETER},
      {"leading backslash", [&] { return RegCreateKeyExW(key, u"\\x", 0, nullptr, 0, KEY_READ, nullptr, &out, nullptr); },
       ERROR_BAD_PATHNAME},
      {"data without size", [&] { return RegQueryValueExW(key, u"Number", nullptr, nullptr, data, nullptr); }, ERROR_INVALID_PARAMETER},
      {"no result pointer", [&] { return RegOpenKeyExW(key, u"Child", 0, KEY_READ, nullptr); }, ERROR_INVALID_PARAMETER},
      {"set through a read handle", [&] { return SetDword(readOnly, u"Number", 8); }, ERROR_ACCESS_DENIED},
      {"query through a write handle", [&] { return RegQueryValueExW(writeOnly, u"Number", nullptr, nullptr, data, &size); },
       ERROR_ACCESS_DENIED},
      {"enumerate through a write handle", [&] { return RegEnumKeyW(writeOnly, 0, name, 16); }, ERROR_ACCESS_DENIED},
      {"255 characters are fine", [&] { return RegCreateKeyExW(key, okKey.c_str(), 0, nullptr, 0, KEY_READ, nullptr, &out, nullptr); },
       ERROR_SUCCESS},
  };
  for (const auto& c : cases) EXPECT_EQ(c.call(), c.expected) << c.what;
  RegCloseKey(out);
}

TEST_F(Registry, MoreDataProtocol) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Sizes");
  ASSERT_EQ(SetString(key, u"Text", u"abcdef"), ERROR_SUCCESS);
  DWORD type = 0, size = 0;
  ASSERT_EQ(RegQueryValueExW(key, u"Text", nullptr, &type, nullptr, &size), ERROR_SUCCESS);  // NULL data asks the size
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(size, 14u);
  WCHAR buffer[8];
  size = 4;
  EXPECT_EQ(RegQueryValueExW(key, u"Text", nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 14u);
  EXPECT_EQ(RegQueryValueExW(key, u"Text", nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string_view(buffer), u"abcdef");

  // Enumeration: the name buffer counts characters with the terminator, the data buffer bytes.
  WCHAR name[8];
  DWORD nameSize = 4;
  size = sizeof buffer;
  EXPECT_EQ(RegEnumValueW(key, 0, name, &nameSize, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size), ERROR_MORE_DATA);
  nameSize = 5;
  size = 2;
  EXPECT_EQ(RegEnumValueW(key, 0, name, &nameSize, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 14u);
  nameSize = 5;
  EXPECT_EQ(RegEnumValueW(key, 0, name, &nameSize, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size), ERROR_SUCCESS);
  EXPECT_EQ(nameSize, 4u);
  EXPECT_EQ(std::u16string_view(name), u"Text");

  Create(key, u"Subkey");
  nameSize = 6;
  EXPECT_EQ(RegEnumKeyExW(key, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  EXPECT_EQ(RegEnumKeyW(key, 0, name, 6), ERROR_MORE_DATA);
  EXPECT_EQ(RegEnumKeyW(key, 0, name, 7), ERROR_SUCCESS);
}

TEST_F(Registry, EnumeratesInCreationOrder) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Order");
  for (const char16_t* sub : {u"beta", u"Alpha", u"gamma", u"Delta"}) Create(key, sub);
  for (const char16_t* value : {u"z", u"y", u"x"}) ASSERT_EQ(SetDword(key, value, 1), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(key, u"Y", 2), ERROR_SUCCESS);  // rewriting keeps the place and the spelling
  ASSERT_EQ(RegDeleteKeyW(key, u"GAMMA"), ERROR_SUCCESS);
  EXPECT_EQ(SubkeyNames(key), (Names{u"beta", u"Alpha", u"Delta"}));
  EXPECT_EQ(ValueNames(key), (Names{u"z", u"y", u"x"}));
  Create(key, u"gamma");
  EXPECT_EQ(SubkeyNames(key), (Names{u"beta", u"Alpha", u"Delta", u"gamma"}));

  ASSERT_EQ(SetString(key, u"Longest value name", u"0123456789"), ERROR_SUCCESS);
  DWORD subKeys = 0, maxSubKey = 0, values = 0, maxValueName = 0, maxValue = 0;
  FILETIME written{};
  ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, &maxSubKey, nullptr, &values, &maxValueName, &maxValue,
                             nullptr, &written),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 4u);
  EXPECT_EQ(maxSubKey, 5u);
  EXPECT_EQ(values, 4u);
  EXPECT_EQ(maxValueName, 18u);
  EXPECT_EQ(maxValue, 22u);
  EXPECT_NE(written.dwHighDateTime, 0u);
}

TEST_F(Registry, KeepsEveryTypeAsGiven) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Types");
  const std::u16string multi(u"one\0two\0\0", 9);
  const BYTE binary[] = {0, 1, 2, 0xFF};
  const ULONGLONG qword = 0x0123456789ABCDEFull;
  struct Case {
    const char16_t* name;
    DWORD type;
    std::string bytes;
  };
  const Case cases[] = {
      {u"", REG_SZ, std::string(reinterpret_cast<const char*>(u"default"), 16)},
      {u"Expand", REG_EXPAND_SZ, std::string(reinterpret_cast<const char*>(u"%TEMP%\\x"), 18)},
      {u"Multi", REG_MULTI_SZ, std::string(reinterpret_cast<const char*>(multi.data()), multi.size() * 2)},
      {u"Dword", REG_DWORD, std::string("\x2A\0\0\0", 4)},
      {u"Binary", REG_BINARY, std::string(reinterpret_cast<const char*>(binary), sizeof binary)},
      {u"Qword", REG_QWORD, std::string(reinterpret_cast<const char*>(&qword), sizeof qword)},
      {u"None", REG_NONE, std::string()},
      {u"Unterminated", REG_SZ, std::string("a\0b\0", 4)},
  };
  for (const auto& c : cases)
    ASSERT_EQ(RegSetValueExW(key, c.name, 0, c.type, reinterpret_cast<const BYTE*>(c.bytes.data()), static_cast<DWORD>(c.bytes.size())),
              ERROR_SUCCESS);
  for (const auto& c : cases) {
    BYTE buffer[64] = {};
    DWORD type = 0, size = sizeof buffer;
    ASSERT_EQ(RegQueryValueExW(key, c.name, nullptr, &type, buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer), size), c.bytes);
  }
  // NULL and "" both name the default value.
  EXPECT_EQ(GetString(key, nullptr), u"default");
}

TEST_F(Registry, LocalMachineIsRefusedToUsersWhoAreNotElevatedAdministrators) {
  Create(HKEY_LOCAL_MACHINE, u"Software\\Product");
  for (const auto& [administrator, elevated] : {std::pair{false, false}, std::pair{true, false}}) {
    SetUser(administrator, elevated);
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\New", 0, nullptr, 0, KEY_READ, nullptr, &key, nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Product", 0, KEY_WRITE, &key), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Product", 0, KEY_ALL_ACCESS, &key), ERROR_ACCESS_DENIED);
    EXPECT_EQ(SetDword(HKEY_LOCAL_MACHINE, u"x", 1), ERROR_ACCESS_DENIED);
    EXPECT_EQ(SetDword(HKEY_CLASSES_ROOT, u"x", 1), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software\\Product"), ERROR_ACCESS_DENIED);
    // Reading works, and RegCreateKeyW opens an existing key for reading.
    HKEY readable = Open(HKEY_LOCAL_MACHINE, u"Software\\Product", KEY_READ | KEY_WOW64_64KEY);
    EXPECT_EQ(SetDword(readable, u"x", 1), ERROR_ACCESS_DENIED);
    ASSERT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, u"Software\\Product", &key), ERROR_SUCCESS);
    EXPECT_EQ(SetDword(key, u"x", 1), ERROR_ACCESS_DENIED);
    RegCloseKey(key);
    EXPECT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, u"Software\\Missing", &key), ERROR_ACCESS_DENIED);
    // The user's own hive stays writable, also through HKEY_USERS.
    EXPECT_EQ(SetDword(Create(HKEY_CURRENT_USER, u"Software\\Mine"), u"x", 1), ERROR_SUCCESS);
    EXPECT_EQ(SetDword(Create(HKEY_USERS, u"user\\Software\\Mine"), u"y", 1), ERROR_SUCCESS);
    EXPECT_EQ(RegCreateKeyExW(HKEY_USERS, u"Other\\Software", 0, nullptr, 0, KEY_READ, nullptr, &key, nullptr), ERROR_ACCESS_DENIED);
  }
}

TEST_F(Registry, ClassesRootIsLocalMachineClassesAndCurrentUserFollowsTheUser) {
  ASSERT_EQ(SetString(Create(HKEY_CLASSES_ROOT, u".kvt"), nullptr, u"KorlaFile"), ERROR_SUCCESS);
  EXPECT_EQ(GetString(Open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Classes\\.KVT"), nullptr), u"KorlaFile");

  ASSERT_EQ(SetString(Create(HKEY_CURRENT_USER, u"Software\\Prefs"), u"Who", u"User"), ERROR_SUCCESS);
  EXPECT_EQ(GetString(Open(HKEY_USERS, u"User\\Software\\Prefs"), u"Who"), u"User");
  korla::machine::Facts facts;
  facts.userName = u"Other";
  machine_.SetFacts(facts);
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Prefs", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, KeyDeletedWhileOpenAndTrees) {
  HKEY parent = Create(HKEY_CURRENT_USER, u"Software\\Tree");
  HKEY leaf = Create(parent, u"Leaf");
  ASSERT_EQ(SetDword(leaf, u"v", 1), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteKeyW(parent, u"Leaf"), ERROR_SUCCESS);
  DWORD size = 4;
  BYTE data[4];
  EXPECT_EQ(RegQueryValueExW(leaf, u"v", nullptr, nullptr, data, &size), ERROR_KEY_DELETED);
  EXPECT_EQ(SetDword(leaf, u"v", 2), ERROR_KEY_DELETED);
  // A new key of the same name is a different key.
  Create(parent, u"Leaf");
  EXPECT_EQ(SetDword(leaf, u"v", 2), ERROR_KEY_DELETED);

  Create(parent, u"A\\B\\C");
  ASSERT_EQ(SetDword(Create(parent, u"A\\B"), u"v", 1), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(parent, u"top", 1), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteTreeW(parent, u"a"), ERROR_SUCCESS);
  EXPECT_EQ(SubkeyNames(parent), Names{u"Leaf"});
  ASSERT_EQ(RegDeleteTreeW(parent, nullptr), ERROR_SUCCESS);  // empties the key, keeps it
  EXPECT_TRUE(SubkeyNames(parent).empty());
  EXPECT_TRUE(ValueNames(parent).empty());
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Tree"), ERROR_SUCCESS);
}

TEST_F(Registry, AnsiFormsConvertThroughTheAnsiCodePage) {
  HKEY created = Create(HKEY_LOCAL_MACHINE, u"Software\\Ansi");
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\ansi", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  opened_.push_back(key);
  ASSERT_EQ(RegSetValueExA(key, "Caf\xE9", 0, REG_SZ, reinterpret_cast<const BYTE*>("na\xEFve"), 6), ERROR_SUCCESS);
  EXPECT_EQ(GetString(created, u"Caf\u00E9"), u"na\u00EFve");

  char buffer[16] = {};
  DWORD type = 0, size = 0;
  ASSERT_EQ(RegQueryValueExA(key, "CAF\xC9", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 6u);
  size = 3;
  EXPECT_EQ(RegQueryValueExA(key, "Caf\xE9", nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 6u);
  ASSERT_EQ(RegQueryValueExA(key, "Caf\xE9", nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size), ERROR_SUCCESS);
  EXPECT_EQ(std::string(buffer), "na\xEFve");
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));

  const DWORD number = 5;
  ASSERT_EQ(RegSetValueExA(key, "N", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4), ERROR_SUCCESS);
  DWORD read = 0;
  size = 4;
  ASSERT_EQ(RegQueryValueExA(key, "N", nullptr, &type, reinterpret_cast<LPBYTE>(&read), &size), ERROR_SUCCESS);
  EXPECT_EQ(read, 5u);
}

TEST_F(Registry, TransactionCommitsAllOrNothing) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Print");
  {
    korla::registry::Transaction transaction;
    ASSERT_EQ(SetDword(key, u"a", 1), ERROR_SUCCESS);
    Create(key, u"Printers\\P1");
  }  // not committed
  EXPECT_TRUE(ValueNames(key).empty());
  EXPECT_TRUE(SubkeyNames(key).empty());
  {
    korla::registry::Transaction transaction;
    ASSERT_EQ(SetDword(key, u"a", 1), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(key, u"b", 2), ERROR_SUCCESS);
    EXPECT_EQ(SetDword(reinterpret_cast<HKEY>(0x7777), u"c", 1), ERROR_INVALID_HANDLE);  // a failed call undoes only itself
    EXPECT_EQ(transaction.Commit(), ERROR_SUCCESS);
  }
  EXPECT_EQ(ValueNames(key), (Names{u"a", u"b"}));
}

TEST_F(Registry, SeveralProcessesWritingAtOnceLoseNothing) {
  constexpr int kWriters = 6, kValues = 120;
  std::vector<int> pids;
  for (int w = 0; w < kWriters; ++w) pids.push_back(Spawn({REGISTRY_WRITER, std::to_string(w), std::to_string(kValues)}));
  for (int pid : pids) {
    ASSERT_GT(pid, 0);
    EXPECT_EQ(Wait(pid), 0);
  }
  HKEY key = Open(HKEY_LOCAL_MACHINE, u"Software\\Stress");
  DWORD values = 0;
  ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(values, static_cast<DWORD>(kWriters * (kValues + 2 * kValues / 10)));
  for (int w = 0; w < kWriters; ++w) {
    for (int n = 0; n < kValues; ++n) {
      const std::u16string name = korla::text::Utf8ToUtf16("w" + std::to_string(w) + "_" + std::to_string(n));
      DWORD value = 0, size = 4;
      ASSERT_EQ(RegQueryValueExW(key, name.c_str(), nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size), ERROR_SUCCESS);
      EXPECT_EQ(value, static_cast<DWORD>(n));
    }
  }
}

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(Registry, DamagedDatabaseIsReportedAndLeftAlone) {
  const auto db = machine_.root() / "registry.db";
  // A database that another process wrote and closed, then damaged on disk.
  ASSERT_EQ(Wait(Spawn({REGISTRY_WRITER, "0", "40"})), 0);
  std::string bytes = ReadAll(db);
  ASSERT_GE(bytes.size(), 4096u);
  for (std::size_t i = 0; i < 100; ++i) bytes[i] = '\xA5';  // the header
  std::ofstream(db, std::ios::binary | std::ios::trunc) << bytes;

  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Stress", 0, KEY_READ, &key), ERROR_REGISTRY_CORRUPT);
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_REGISTRY_CORRUPT);
  EXPECT_EQ(ReadAll(db), bytes);
  EXPECT_NE(ReadAll(korla::machine::DebugLogPath()).find("registry.db is damaged"), std::string::npos);

  // A file that is no database at all.
  std::filesystem::remove(db.string() + "-wal");
  std::filesystem::remove(db.string() + "-shm");
  std::ofstream(db, std::ios::binary | std::ios::trunc) << std::string(3000, 'x');
  korla::machine::Reload();
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_REGISTRY_CORRUPT);
  EXPECT_EQ(ReadAll(db), std::string(3000, 'x'));
}

}  // namespace
