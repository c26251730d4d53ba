#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/strings.h"
#include "platform/mfc/module_state.h"
#include "platform/mfc/wide_string.h"
#include "platform/resources/resources.h"
#include "platform/resources/test_modules.h"

namespace {

std::u16string Text(const CString& s) { return std::u16string(s.View()); }

TEST(CStringFormat, FollowsTheWindowsConventions) {
  CString s;
  s.Format(u"%d%%", 70);
  EXPECT_EQ(Text(s), u"70%");
  s.Format(u"[%s|%S|%-4s|%04X]", u"wide", "narrow", u"ab", 0xBEEFu);
  EXPECT_EQ(Text(s), u"[wide|narrow|ab  |BEEF]");
  s.Format(u"%I64d %ld", -5000000000LL, 12);
  EXPECT_EQ(Text(s), u"-5000000000 12");
  s.AppendFormat(u" +%c", u'x');
  EXPECT_EQ(Text(s), u"-5000000000 12 +x");
  // A CString argument is taken as its text, as the programs pass it.
  const CString name(u"Carol");
  s.Format(u"<%s>", name);
  EXPECT_EQ(Text(s), u"<Carol>");
  s.FormatMessage(u"%1 and %2", name, u"Dan");
  EXPECT_EQ(Text(s), u"Carol and Dan");
}

TEST(CStringFormat, MessageInsertsByNumber) {
  CString s;
  s.FormatMessage(u"%1!d! x %2!d!", 3, 1);
  EXPECT_EQ(Text(s), u"3 x 1");
  s.FormatMessage(u"%2 before %1, %2 again", u"first", u"second");
  EXPECT_EQ(Text(s), u"second before first, second again");
  s.FormatMessage(u"%1!04X!%%1%n%0 never", 0x2A);
  EXPECT_EQ(Text(s), u"002A%1\r\n");
  s.FormatMessage(u"%1!I64u! %2!s!", 18000000000ULL, u"end");
  EXPECT_EQ(Text(s), u"18000000000 end");
}

TEST(CStringEdit, PartsAreClampedToTheText) {
  const CString s(u"Paper/Quality");
  EXPECT_EQ(Text(s.Mid(6)), u"Quality");
  EXPECT_EQ(Text(s.Mid(6, 3)), u"Qua");
  EXPECT_EQ(Text(s.Mid(40, 3)), u"");
  EXPECT_EQ(Text(s.Mid(-2, 5)), u"Paper");
  EXPECT_EQ(Text(s.Left(99)), u"Paper/Quality");
  EXPECT_EQ(Text(s.Right(7)), u"Quality");
  EXPECT_EQ(Text(s.Right(-1)), u"");
  EXPECT_EQ(s.Find(u'/'), 5);
  EXPECT_EQ(s.Find(u"a", 2), 8);
  EXPECT_EQ(s.Find(u"a", 40), -1);
  EXPECT_EQ(s.ReverseFind(u'a'), 8);
  EXPECT_EQ(s.FindOneOf(u"/Q"), 5);
  EXPECT_EQ(s.CompareNoCase(u"PAPER/quality"), 0);
  EXPECT_LT(s.Compare(u"Paper/Z"), 0);
}

TEST(CStringEdit, ChangesInPlace) {
  CString s(u"  a.b..c  ");
  s.Trim();
  EXPECT_EQ(Text(s), u"a.b..c");
  EXPECT_EQ(s.Replace(u".", u"::"), 3);
  EXPECT_EQ(Text(s), u"a::b::::c");
  EXPECT_EQ(s.Remove(u':'), 6);
  EXPECT_EQ(s.Insert(1, u"-"), 4);
  EXPECT_EQ(s.Delete(2, 10), 2);
  EXPECT_EQ(Text(s.MakeUpper()), u"A-");
  CString padded(u"xx12xx");
  EXPECT_EQ(Text(padded.Trim(u"x")), u"12");

  const CString list(u";one;;two;");
  std::vector<std::u16string> tokens;
  int at = 0;
  for (CString token = list.Tokenize(u";", at); at != -1; token = list.Tokenize(u";", at)) tokens.push_back(Text(token));
  EXPECT_EQ(tokens, (std::vector<std::u16string>{u"one", u"two"}));
}

TEST(CStringEdit, BufferWritesBecomeTheText) {
  CString s(u"old");
  wcscpy_s(s.GetBuffer(16), 17, u"written");
  s.ReleaseBuffer();
  EXPECT_EQ(Text(s), u"written");
  s.GetBuffer(4);
  s.ReleaseBuffer(5);
  EXPECT_EQ(Text(s), u"writt");
  EXPECT_EQ(Text(CString(u'*', 3) + u"!" + s), u"***!writt");
}

class CStringLoad : public korla::testing::MachineTest {
 protected:
  void SetUp() override {
    english_ = korla::resources::testing::LoadBuiltModule("KVT30enus.dll");
    chinese_ = korla::resources::testing::LoadBuiltModule("KVT30zhcn.dll");
    ASSERT_NE(english_, nullptr);
    ASSERT_NE(chinese_, nullptr);
    saved_ = AfxGetResourceHandle();
  }
  void TearDown() override {
    AfxSetResourceHandle(saved_);
    FreeLibrary(english_);
    FreeLibrary(chinese_);
  }
  HMODULE english_ = nullptr;
  HMODULE chinese_ = nullptr;
  HINSTANCE saved_ = nullptr;
};

TEST_F(CStringLoad, ReadsTheCurrentResourceModuleInEitherLanguage) {
  struct Case {
    HMODULE* module;
    std::u16string noWatermark, defaults;
  };
  for (const Case& c : {Case{&english_, u"[No Watermark]", u"Default Settings"}, Case{&chinese_, u"[无水印]", u"默认设置"}}) {
    AfxSetResourceHandle(*c.module);
    CString s;
    ASSERT_TRUE(s.LoadString(146));
    EXPECT_EQ(Text(s), c.noWatermark);
    EXPECT_EQ(Text(CString(MAKEINTRESOURCEW(202))), c.defaults);
    CString line;
    line.Format(u"%s (%d)", s.GetString(), 2);
    EXPECT_EQ(Text(line), c.noWatermark + u" (2)");
  }
}

TEST_F(CStringLoad, AMissingIdLeavesTheStringAlone) {
  AfxSetResourceHandle(english_);
  CString s(u"kept");
  EXPECT_FALSE(s.LoadString(59999));
  EXPECT_EQ(Text(s), u"kept");
  EXPECT_TRUE(s.LoadString(chinese_, 146));
  EXPECT_EQ(Text(s), u"[无水印]");
}

TEST_F(CStringLoad, AManagedModuleStateBringsItsOwnResources) {
  AfxSetResourceHandle(english_);
  AFX_MODULE_STATE other;
  other.m_hCurrentInstanceHandle = other.m_hCurrentResourceHandle = chinese_;
  {
    AFX_MANAGE_STATE(&other);
    EXPECT_EQ(AfxGetInstanceHandle(), chinese_);
    EXPECT_EQ(Text(CString(MAKEINTRESOURCEW(146))), u"[无水印]");
  }
  EXPECT_EQ(AfxGetResourceHandle(), english_);
  EXPECT_EQ(Text(CString(MAKEINTRESOURCEW(146))), u"[No Watermark]");
}

}  // namespace
