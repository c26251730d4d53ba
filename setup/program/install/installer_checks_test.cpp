// Free space on the Windows drive and the licence text file.
#include "setup/program/install/installer_checks.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/text.h"
#include "setup/operations/package_fixture.h"

namespace setup {
namespace {

// The unit IsDiskSpaceShort rounds down to.
constexpr ULONGLONG kMiB = 1024 * 1024;

class InstallerChecksTest : public testing::PackageTest {
 protected:
  // Replaces the faked machine's free space; a true `fails` makes the disk query fail.
  void SetDisk(std::optional<ULONGLONG> freeBytes, bool fails = false) {
    auto facts = korla::machine::GetFacts();
    facts.diskFreeBytes = freeBytes;
    facts.diskQueryFails = fails;
    machine_.SetFacts(facts);
  }
  // Reads through a buffer prefilled with '?' and trims at the first terminator, so the result is
  // exactly what ReadTextFile wrote.
  std::u16string Read(std::string_view bytes, DWORD* result = nullptr) {
    WriteFile(u"C:\\Licence.txt", bytes);
    std::u16string text(kLicenceCapacity, u'?');
    const DWORD answer = ReadTextFile(u"C:\\Licence.txt", text.data());
    if (result) *result = answer;
    text.resize(std::char_traits<char16_t>::length(text.c_str()));
    return text;
  }
};

// Each case sets the faked disk and checks both the answer and the drive copied out; the lowercase
// case shows the letter is kept as written.
TEST_F(InstallerChecksTest, TwoHundredWholeMebibytesMustBeFree) {
  const struct {
    std::optional<ULONGLONG> freeBytes;
    bool fails;
    LPCWSTR folder;
    DWORD answer;
    std::u16string_view drive;
  } cases[] = {
      {200 * kMiB - kMiB / 10, false, u"C:\\Windows", 3, u"C:"},  // 199.9 MiB
      {200 * kMiB, false, u"C:\\Windows", 0, u"C:"},
      {200 * kMiB + kMiB - 1, false, u"c:\\Windows", 0, u"c:"},
      {0, false, u"C:\\Windows", 3, u"C:"},
      {0, true, u"C:\\Windows", 0, u"C:"},  // a failing query lets the install go on
      {0, false, u"Q:\\Windows", 0, u"Q:"},  // a drive the machine does not have
      {0, false, u"", 3, u""},
  };
  for (const auto& c : cases) {
    SetDisk(c.freeBytes, c.fails);
    WCHAR drive[512] = {};
    EXPECT_EQ(IsDiskSpaceShort(c.folder, drive), c.answer) << korla::text::Utf16ToUtf8(c.folder) << " " << (c.freeBytes ? *c.freeBytes : 0);
    EXPECT_EQ(std::u16string_view(drive), c.drive);
  }
}

TEST_F(InstallerChecksTest, TheLicenceIsUtf16AfterAMarkElseAnsi) {
  auto facts = korla::machine::GetFacts();
  // Pinning code page 1252 fixes how bytes E9 and FF decode.
  facts.ansiCodePage = 1252;
  machine_.SetFacts(facts);
  // 20005 UTF-16 units after the mark, more than the buffer holds, so the read must stop at 19999.
  const std::string longUtf16 = "\xFF\xFE" + std::string(2 * 20005, 'a').replace(1, 1, "\0", 1);
  const struct {
    std::string bytes;
    std::u16string_view text;
  } cases[] = {
      {std::string("\xFF\xFE" "L\0i\0c\0", 8), u"Lic"},
      {std::string("\xFF\xFE" "L\0i\0c", 7), u"Li"},  // an odd byte at the end is dropped
      {"\xFF\xFE", u""},
      {"", u""},
      {"Caf\xE9\r\nLicence", u"Caf\u00E9\r\nLicence"},
      {"\xEF\xBB\xBFUTF-8", u"\u00EF\u00BB\u00BFUTF-8"},  // UTF-8 reads as ANSI
      {"\xFF", u"\u00FF"},
  };
  for (const auto& c : cases) {
    DWORD result = 9;
    EXPECT_EQ(Read(c.bytes, &result), c.text) << c.bytes;
    EXPECT_EQ(result, 0u);
  }
  // 30000 ANSI bytes are cut to 19999 characters, one unit short of the capacity for the
  // terminator.
  EXPECT_EQ(Read(std::string(30000, 'x')), std::u16string(kLicenceCapacity - 1, u'x'));
  EXPECT_EQ(Read(longUtf16).size(), kLicenceCapacity - 1);

  // A missing file returns 2 and leaves the caller's buffer as it was.
  WCHAR untouched[8] = u"before";
  EXPECT_EQ(ReadTextFile(u"C:\\NoSuchLicence.txt", untouched, 8), 2u);
  EXPECT_EQ(std::u16string_view(untouched), u"before");
}

}  // namespace
}  // namespace setup
