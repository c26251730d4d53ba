/*
 * Checks ReadSnmpCommunity against values written to the product key on a test machine. The cases
 * are a missing value, an empty one, a DWORD, ordinary text, overlong text, and text stored
 * without its terminating NUL.
 */
#include <gtest/gtest.h>

#include "Nimbrel/product_settings.h"
#include "platform/testing/temp_machine.h"

namespace nimbrel {
namespace {

class ProductSettings : public korla::testing::MachineTest {
 protected:
  void Set(DWORD type, const void* data, DWORD bytes) {
    HKEY key = nullptr;
    // Creates the key when it is missing; every call overwrites the same SNMPCommunity value.
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kProductKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), 0);
    ASSERT_EQ(RegSetValueExW(key, u"SNMPCommunity", 0, type, static_cast<const BYTE*>(data), bytes), 0);
    RegCloseKey(key);
  }
  void SetText(std::u16string text) {
    // The byte count includes the terminator: "back-office" has 11 characters and is written as 24
    // bytes.
    Set(REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
  }
};

TEST_F(ProductSettings, TheCommunityIsMarrowUnlessSetToText) {
  // Nothing is written yet, so the key is missing and the default applies.
  EXPECT_EQ(ReadSnmpCommunity(), u"marrow");
  SetText(u"");
  EXPECT_EQ(ReadSnmpCommunity(), u"marrow");
  const DWORD number = 5;
  Set(REG_DWORD, &number, sizeof number);
  EXPECT_EQ(ReadSnmpCommunity(), u"marrow");
  SetText(u"back-office");
  EXPECT_EQ(ReadSnmpCommunity(), u"back-office");
  SetText(std::u16string(40, u'c'));
  // The 40 characters are cut to the 32 of kMaxSnmpCommunity.
  EXPECT_EQ(ReadSnmpCommunity(), std::u16string(32, u'c'));
  // A value stored without its NUL ends where its bytes end.
  const char16_t bare[] = {u'a', u'b', u'c'};
  Set(REG_SZ, bare, sizeof bare);
  EXPECT_EQ(ReadSnmpCommunity(), u"abc");
}

}  // namespace
}  // namespace nimbrel
