// The uninstaller's key walkers on a machine's registry.
#include "setup/operations/registry_removal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/temp_machine.h"

namespace setup {
namespace {

const std::u16string kScannerClass = u"SYSTEM\\CurrentControlSet\\Control\\Class\\{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}";

class RegistryRemovalTest : public korla::testing::MachineTest {
 protected:
  // Creates the key together with any missing parents. With a description it also sets a REG_SZ
  // "DriverDesc" whose size counts the terminator.
  void Key(const std::u16string& path, const char16_t* driverDesc = nullptr) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
    if (driverDesc) {
      const std::u16string value = driverDesc;
      RegSetValueExW(key, u"DriverDesc", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR)));
    }
    RegCloseKey(key);
  }
  // True when the key opens for reading below HKEY_LOCAL_MACHINE.
  bool Exists(const std::u16string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
  }
};

TEST_F(RegistryRemovalTest, ATreeIsEmptiedAndItsKeyKept) {
  const std::u16string base = u"SOFTWARE\\Tree";
  // A2 has a subkey of its own, so the walk must recurse before A can go.
  for (const char16_t* sub : {u"\\A\\A1", u"\\A\\A2\\Deeper", u"\\B"}) Key(base + sub);
  // A value on the base key must survive the emptying.
  Key(base, u"kept value");
  DeleteRegistryTree(HKEY_LOCAL_MACHINE, base.c_str());
  EXPECT_TRUE(Exists(base));
  for (const char16_t* sub : {u"\\A", u"\\B"}) EXPECT_FALSE(Exists(base + sub));
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, base.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExW(key, u"DriverDesc", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST_F(RegistryRemovalTest, RecursiveDeletesAndPathsBeyondTheBuffer) {
  WCHAR path[520] = u"SOFTWARE\\Missing";
  // A key that is not there counts as deleted.
  EXPECT_TRUE(DeleteRegistryKeyRecursive(HKEY_LOCAL_MACHINE, path));
  Key(u"SOFTWARE\\Three\\One\\Two\\Three");
  Key(u"SOFTWARE\\Three\\Other");
  // copy writes no terminator, and path still holds "SOFTWARE\Missing"; the zero at 14 cuts off
  // its last two characters.
  std::u16string(u"SOFTWARE\\Three").copy(path, 519);
  path[14] = 0;
  EXPECT_TRUE(DeleteRegistryKeyRecursive(HKEY_LOCAL_MACHINE, path));
  EXPECT_EQ(std::u16string(path), u"SOFTWARE\\Three");  // restored
  EXPECT_FALSE(Exists(u"SOFTWARE\\Three"));
  // A key whose subkeys' paths would not fit 520 characters stays whole.
  std::u16string deep = u"SOFTWARE\\Deep";
  // Three levels of 200 characters each. The second-level path is 13 + 201 + 201 = 415 characters,
  // and its child would need 415 + 1 + 200 = 616, which is past 519. The walk stops there and
  // nothing is deleted.
  for (int level = 0; level < 3; ++level) deep += u"\\" + std::u16string(200, static_cast<char16_t>(u'a' + level));
  Key(deep);
  // Without clearing, copying the shorter name over "SOFTWARE\Three" would leave "SOFTWARE\Deepe".
  std::fill(std::begin(path), std::end(path), 0);
  std::u16string(u"SOFTWARE\\Deep").copy(path, 519);
  EXPECT_FALSE(DeleteRegistryKeyRecursive(HKEY_LOCAL_MACHINE, path));
  EXPECT_TRUE(Exists(deep));
}

TEST_F(RegistryRemovalTest, PrinterClassKeysOfTheModelsGo) {
  const std::u16string cls = kPrinterClassKey;
  Key(cls + u"\\0000", u"QX-T7730N Series");
  Key(cls + u"\\0001", u"Other Printer");
  Key(cls + u"\\0002", u"qx-t7730n series");
  Key(cls + u"\\0003", u"QX-T7730N Series Fax");
  Key(cls + u"\\0004", u"QX-T7730N Series");
  // Only exact matches go: 0002 differs in letter case, 0001 in text, and 0003 matches the second
  // model. 0004 shows that every key with a matching description goes, not only the first.
  EXPECT_EQ(DeletePrinterClassKeysOf({u"QX-T7730N Series", u"QX-T7730N Series Fax"}), 0u);
  EXPECT_FALSE(Exists(cls + u"\\0000"));
  EXPECT_TRUE(Exists(cls + u"\\0001"));
  EXPECT_TRUE(Exists(cls + u"\\0002"));  // letter case counts
  EXPECT_FALSE(Exists(cls + u"\\0003"));
  EXPECT_FALSE(Exists(cls + u"\\0004"));
}

TEST_F(RegistryRemovalTest, ScannerKeysWithTheDescriptionGo) {
  Key(kScannerClass + u"\\0000", u"QX-T7730N Scanner");
  // 0001 gets a subkey before its description is set; the match removes it together with that
  // subkey.
  Key(kScannerClass + u"\\0001\\Sub", nullptr);
  Key(kScannerClass + u"\\0001", u"QX-T7730N Scanner");
  Key(kScannerClass + u"\\0002", u"Camera");
  // An empty description deletes nothing.
  DeleteScannerKeysOf(kScannerClass.c_str(), u"");
  EXPECT_TRUE(Exists(kScannerClass + u"\\0000"));
  DeleteScannerKeysOf(kScannerClass.c_str(), u"QX-T7730N Scanner");
  EXPECT_FALSE(Exists(kScannerClass + u"\\0000"));
  EXPECT_FALSE(Exists(kScannerClass + u"\\0001"));
  EXPECT_TRUE(Exists(kScannerClass + u"\\0002"));
}

}  // namespace
}  // namespace setup
