// The DriverVer of a driver INF: the day as a FILETIME at midnight UTC and
// the four parts of the version, or nothing for an unsound text.
#include "setup/operations/inf_driver_version.h"

#include <gtest/gtest.h>

#include "platform/kernel/text.h"
#include "setup/operations/package_fixture.h"

namespace setup::testing {
namespace {

// 100-ns ticks since 1601-01-01 of a day's midnight.
constexpr std::uint64_t DayTicks(std::uint64_t daysSince1601) { return daysSince1601 * 864'000'000'000; }

TEST(DriverVerTest, TheDayAndTheFourPartsOfTheVersion) {
  const struct {
    std::u16string_view text;
    bool sound;
    std::uint64_t ticks;
    DWORDLONG version;
  } cases[] = {
      {u"06/01/2026,1.0.0.0", true, 134'247'456'000'000'000, 0x0001'0000'0000'0000},
      {u"01/01/1601", true, DayTicks(0), 0},
      {u"1/2/1601,2", true, DayTicks(1), 0x0002'0000'0000'0000},
      {u" 02/29/2024 , 65535.1.2.3 ", true, 133'536'384'000'000'000, 0xFFFF'0001'0002'0003},
      {u"02/30/2024,1.0.0.0", false, 0, 0},   // no such day
      {u"13/01/2024", false, 0, 0},
      {u"12/31/1600", false, 0, 0},           // before FILETIME's first day
      {u"01/01/2024,65536.0.0.0", false, 0, 0},
      {u"01/01/2024,1.2.3.4.5", false, 0, 0},
      {u"01/01/2024,1..2", false, 0, 0},
      {u"01/01/2024,", false, 0, 0},
      {u"01-01-2024", false, 0, 0},
      {u"", false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(korla::text::Utf16ToUtf8(c.text));
    const auto stamp = ParseDriverVer(c.text);
    ASSERT_EQ(stamp.has_value(), c.sound);
    if (!stamp) continue;
    EXPECT_EQ((std::uint64_t{stamp->date.dwHighDateTime} << 32) | stamp->date.dwLowDateTime, c.ticks);
    EXPECT_EQ(stamp->version, c.version);
  }
}

class InfDriverVerTest : public PackageTest {};

TEST_F(InfDriverVerTest, ThePackagesInfGivesItsDriverVer) {
  InstallPackage();
  const auto stamp = InfDriverVer(std::u16string(kTestProgramFolder) + u"\\Driver\\KVT30.inf");
  ASSERT_TRUE(stamp);
  EXPECT_EQ(stamp->version, 0x0001'0000'0000'0000u);
  WriteFile(u"C:\\Temp\\plain.inf", "[Version]\r\nClass=Printer\r\n");
  EXPECT_FALSE(InfDriverVer(u"C:\\Temp\\plain.inf"));
  EXPECT_FALSE(InfDriverVer(u"C:\\Temp\\missing.inf"));
}

}  // namespace
}  // namespace setup::testing
