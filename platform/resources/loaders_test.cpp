#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/kernel/errors.h"
#include "platform/kernel/text.h"
#include "platform/resources/resources.h"
#include "platform/resources/test_modules.h"
#include "platform/testing/temp_machine.h"

extern "C" const unsigned char korla_resource_image[];

using namespace korla::resources;
using namespace korla::resources::testing;

namespace {

// Reads the little-endian values of a template in order.
class TemplateReader {
 public:
  explicit TemplateReader(std::span<const std::byte> bytes) : bytes_(bytes) {}
  WORD U16() {
    WORD v = 0;
    EXPECT_LE(pos_ + 2, bytes_.size());
    if (pos_ + 2 <= bytes_.size()) std::memcpy(&v, bytes_.data() + pos_, 2);
    pos_ += 2;
    return v;
  }
  DWORD U32() {
    const DWORD low = U16();
    return low | (DWORD{U16()} << 16);
  }
  SHORT S16() { return static_cast<SHORT>(U16()); }
  BYTE U8() { return static_cast<BYTE>(bytes_[pos_++]); }
  std::u16string Text() {
    std::u16string s;
    for (WORD c = U16(); c != 0; c = U16()) s += static_cast<char16_t>(c);
    return s;
  }
  // sz_Or_Ord: "#n" for an ordinal, else the text.
  std::u16string NameOrOrdinal() {
    const WORD first = U16();
    if (first == 0xFFFF) return u"#" + korla::text::Utf8ToUtf16(std::to_string(U16()));
    std::u16string s;
    for (WORD c = first; c != 0; c = U16()) s += static_cast<char16_t>(c);
    return s;
  }
  void Align4() { pos_ = (pos_ + 3) & ~std::size_t{3}; }
  bool AtEnd() const { return pos_ == bytes_.size(); }

 private:
  std::span<const std::byte> bytes_;
  std::size_t pos_ = 0;
};

// The sample module, loaded by its Windows name, and a copy of it under another.
class Loaders : public korla::testing::MachineTest {
 protected:
  void SetUp() override {
    sample_ = LoadBuiltModule("ResSample.dll");
    ASSERT_NE(sample_, nullptr);
    other_ = LoadModuleBytes(machine_, u"ResCopy.dll", ReadFile(BuiltModule("ResSample.dll")));
    ASSERT_NE(other_, nullptr);
  }
  void TearDown() override {
    FreeLibrary(sample_);
    FreeLibrary(other_);
  }
  HMODULE sample_ = nullptr;
  HMODULE other_ = nullptr;
};

TEST_F(Loaders, LoadStringCopiesTruncatesAndPoints) {
  WCHAR buffer[64];
  EXPECT_EQ(LoadStringW(sample_, 1, buffer, 64), 5);
  EXPECT_EQ(std::u16string(buffer), u"First");
  EXPECT_EQ(LoadStringW(sample_, 17, buffer, 64), 21);
  EXPECT_EQ(std::u16string(buffer), u"Second \"quoted\" block");
  EXPECT_EQ(LoadStringW(sample_, 4011, buffer, 64), 10);
  EXPECT_EQ(std::u16string(buffer), u"Wide: 默认设置");

  // Cut to the buffer and always terminated.
  EXPECT_EQ(LoadStringW(sample_, 1, buffer, 4), 3);
  EXPECT_EQ(std::u16string(buffer), u"Fir");
  EXPECT_EQ(LoadStringW(sample_, 1, buffer, 1), 0);
  EXPECT_EQ(buffer[0], 0);

  // Size 0: a read-only pointer to the string itself, not terminated.
  const WCHAR* text = nullptr;
  EXPECT_EQ(LoadStringW(sample_, 17, reinterpret_cast<LPWSTR>(&text), 0), 21);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::u16string(text, 21), u"Second \"quoted\" block");
}

TEST_F(Loaders, MissingStringsReturnZero) {
  WCHAR buffer[16] = u"untouched";
  for (UINT id : {0u, 2u, 16u, 999u, 4012u}) {
    SetLastError(0);
    EXPECT_EQ(LoadStringW(sample_, id, buffer, 16), 0) << id;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND)) << id;
    EXPECT_EQ(buffer[0], 0);
  }
  // A module without resources.
  EXPECT_EQ(LoadStringW(LoadLibraryW(u"kernel32.dll"), 1, buffer, 16), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));
}

TEST_F(Loaders, LoadStringAUsesTheAnsiCodePage) {
  char buffer[64];
  EXPECT_EQ(LoadStringA(sample_, 1, buffer, 64), 5);
  EXPECT_STREQ(buffer, "First");
  EXPECT_EQ(LoadStringA(sample_, 4011, buffer, 64), 10);
  EXPECT_STREQ(buffer, "Wide: ????");

  auto facts = korla::machine::Facts{};
  facts.ansiCodePage = 936;
  machine_.SetFacts(facts);
  EXPECT_EQ(LoadStringA(sample_, 4011, buffer, 64), 14);
  EXPECT_STREQ(buffer, "Wide: \xC4\xAC\xC8\xCF\xC9\xE8\xD6\xC3");
}

TEST_F(Loaders, FindResourceTakesNumbersNamesAndTypes) {
  struct Case {
    LPCWSTR name;
    LPCWSTR type;
    std::size_t size;
  };
  const std::size_t bmp = ReadFile(TestDataPath("picture.bmp")).size() - 14;
  const std::size_t gif = ReadFile(TestDataPath("spinner.gif")).size();
  for (const Case& c : {Case{MAKEINTRESOURCEW(300), RT_BITMAP, bmp}, Case{u"#300", RT_BITMAP, bmp},
                        Case{u"SPINNER", u"GIF", gif}, Case{u"spinner", u"gif", gif}}) {
    HRSRC found = FindResourceW(sample_, c.name, c.type);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(SizeofResource(sample_, found), c.size);
    HGLOBAL data = LoadResource(sample_, found);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(LockResource(data), data);
    EXPECT_FALSE(FreeResource(data));
  }
  EXPECT_NE(FindResourceExW(sample_, RT_DIALOG, MAKEINTRESOURCEW(111), MAKELANGID(0x09, 0x01)), nullptr);

  struct Missing {
    LPCWSTR name;
    LPCWSTR type;
    WORD language;
    DWORD error;
  };
  for (const Missing& m : {Missing{MAKEINTRESOURCEW(300), u"PNG", 0, ERROR_RESOURCE_TYPE_NOT_FOUND},
                           Missing{MAKEINTRESOURCEW(301), RT_BITMAP, 0, ERROR_RESOURCE_NAME_NOT_FOUND},
                           Missing{u"#30x", RT_BITMAP, 0, ERROR_RESOURCE_NAME_NOT_FOUND},
                           Missing{u"", RT_BITMAP, 0, ERROR_RESOURCE_NAME_NOT_FOUND},
                           Missing{MAKEINTRESOURCEW(111), RT_DIALOG, MAKELANGID(0x04, 0x02), ERROR_RESOURCE_LANG_NOT_FOUND}}) {
    SetLastError(0);
    EXPECT_EQ(FindResourceExW(sample_, m.type, m.name, m.language), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(m.error));
  }
}

TEST_F(Loaders, HandlesOfOneModuleDoNotLoadFromAnother) {
  HRSRC found = FindResourceW(sample_, MAKEINTRESOURCEW(300), RT_BITMAP);
  ASSERT_NE(found, nullptr);
  SetLastError(0);
  EXPECT_EQ(LoadResource(other_, found), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(SizeofResource(sample_, reinterpret_cast<HRSRC>(reinterpret_cast<std::byte*>(found) + 1)), 0u);
}

TEST_F(Loaders, BitmapsIconsAndFilesComeAsStored) {
  const auto bmp = ReadFile(TestDataPath("picture.bmp"));
  const auto bits = FindBitmapBits(sample_, MAKEINTRESOURCEW(300));
  ASSERT_EQ(bits.size(), bmp.size() - 14);
  EXPECT_TRUE(std::equal(bits.begin(), bits.end(), bmp.begin() + 14));

  const auto ico = ReadFile(TestDataPath("app.ico"));
  const auto icon = IconFile(sample_, MAKEINTRESOURCEW(64082));
  EXPECT_TRUE(std::equal(icon.begin(), icon.end(), ico.begin(), ico.end()));

  const auto gif = ReadFile(TestDataPath("spinner.gif"));
  const auto stored = ResourceBytes(sample_, u"Spinner", u"GIF");
  EXPECT_TRUE(std::equal(stored.begin(), stored.end(), gif.begin(), gif.end()));
}

TEST_F(Loaders, DialogTemplateIsAWindowsExtendedTemplate) {
  TemplateReader t(DialogTemplate(sample_, MAKEINTRESOURCEW(111)));
  EXPECT_EQ(t.U16(), 1);       // dlgVer
  EXPECT_EQ(t.U16(), 0xFFFF);  // signature
  EXPECT_EQ(t.U32(), 0u);      // helpID
  EXPECT_EQ(t.U32(), 0x10000u);                   // WS_EX_CONTROLPARENT
  EXPECT_EQ(t.U32(), 0x40000000u | 0xC00000 | 0x40);  // WS_CHILD | WS_CAPTION | DS_SETFONT
  EXPECT_EQ(t.U16(), 2);
  EXPECT_EQ(t.S16(), 0);
  EXPECT_EQ(t.S16(), 0);
  EXPECT_EQ(t.S16(), 252);
  EXPECT_EQ(t.S16(), 218);
  EXPECT_EQ(t.NameOrOrdinal(), u"");  // menu
  EXPECT_EQ(t.NameOrOrdinal(), u"");  // class
  EXPECT_EQ(t.Text(), u"Basic");
  EXPECT_EQ(t.U16(), 8);
  EXPECT_EQ(t.U16(), 400);
  EXPECT_EQ(t.U8(), 0);
  EXPECT_EQ(t.U8(), 1);
  EXPECT_EQ(t.Text(), u"MS Shell Dlg");

  t.Align4();
  EXPECT_EQ(t.U32(), 0u);
  EXPECT_EQ(t.U32(), 0u);
  EXPECT_EQ(t.U32(), 0x40000000u | 0x10000000 | 0x9 | 0x20000);
  EXPECT_EQ(t.S16(), 7);
  EXPECT_EQ(t.S16(), 20);
  EXPECT_EQ(t.S16(), 80);
  EXPECT_EQ(t.S16(), 10);
  EXPECT_EQ(t.U32(), 1001u);
  EXPECT_EQ(t.NameOrOrdinal(), u"#128");  // BUTTON
  EXPECT_EQ(t.NameOrOrdinal(), u"&Long edge");
  EXPECT_EQ(t.U16(), 0);

  t.Align4();
  EXPECT_EQ(t.U32(), 0u);
  EXPECT_EQ(t.U32(), 0x20000u);  // WS_EX_STATICEDGE
  EXPECT_EQ(t.U32(), 0x50000001u);
  EXPECT_EQ(t.S16(), -4);
  EXPECT_EQ(t.S16(), 40);
  EXPECT_EQ(t.S16(), 100);
  EXPECT_EQ(t.S16(), 15);
  EXPECT_EQ(t.U32(), 1002u);
  EXPECT_EQ(t.NameOrOrdinal(), u"msctls_trackbar32");
  EXPECT_EQ(t.NameOrOrdinal(), u"");
  EXPECT_EQ(t.U16(), 0);
  EXPECT_TRUE(t.AtEnd());
}

TEST_F(Loaders, MenuTemplateIsAWindowsExtendedMenu) {
  TemplateReader t(MenuTemplate(sample_, MAKEINTRESOURCEW(200)));
  EXPECT_EQ(t.U16(), 1);  // wVersion
  EXPECT_EQ(t.U16(), 4);  // wOffset
  EXPECT_EQ(t.U32(), 0u);
  struct Item {
    DWORD type, state, id;
    WORD flags;
    std::u16string text;
  };
  auto item = [&] {
    t.Align4();
    Item i{t.U32(), t.U32(), t.U32(), t.U16(), {}};
    i.text = t.Text();
    return i;
  };
  const Item file = item();
  EXPECT_EQ(file.flags, 0x81);  // popup, last of the bar
  EXPECT_EQ(file.text, u"&File");
  t.Align4();
  EXPECT_EQ(t.U32(), 0u);  // the popup's help id
  const Item open = item(), separator = item(), keep = item();
  EXPECT_EQ(open.id, 100u);
  EXPECT_EQ(open.state, 0x1000u);  // MFS_DEFAULT
  EXPECT_EQ(open.flags, 0);
  EXPECT_EQ(open.text, u"&Open");
  EXPECT_EQ(separator.type, 0x800u);  // MFT_SEPARATOR
  EXPECT_EQ(keep.id, 101u);
  EXPECT_EQ(keep.state, 0x8u | 0x3u);  // MFS_CHECKED | MFS_GRAYED
  EXPECT_EQ(keep.flags, 0x80);
  EXPECT_TRUE(t.AtEnd());
}

TEST_F(Loaders, AProgramsOwnResourcesAreExportedSymbols) {
  EXPECT_EQ(dlsym(RTLD_DEFAULT, "korla_resource_image"), static_cast<const void*>(korla_resource_image));
  WCHAR buffer[16];
  EXPECT_EQ(LoadStringW(nullptr, 7, buffer, 16), 8);
  EXPECT_EQ(std::u16string(buffer), u"Embedded");
}

}  // namespace
