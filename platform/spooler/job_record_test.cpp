#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/devmode.h"
#include "platform/spooler/job_store.h"

namespace {

using korla::spooler::ParseJobRecord;

// The hex digits of a DEVMODEW of `bytes` bytes whose dmSize and
// dmDriverExtra say `size` and `extra`.
std::string DevmodeHex(std::size_t bytes, WORD size, WORD extra) {
  std::vector<unsigned char> devmode(bytes, 0x5A);
  if (bytes >= offsetof(DEVMODEW, dmFields)) {
    std::memcpy(devmode.data() + offsetof(DEVMODEW, dmSize), &size, 2);
    std::memcpy(devmode.data() + offsetof(DEVMODEW, dmDriverExtra), &extra, 2);
  }
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char b : devmode) hex += {digits[b >> 4], digits[b & 15]};
  return hex;
}

TEST(JobRecord, KeepsAStoredDevmodeOnlyWhenItIsWhole) {
  const WORD full = sizeof(DEVMODEW);
  const std::string whole = DevmodeHex(full + 8, full, 8);
  struct Case {
    const char* what;
    std::string devmode;
    std::size_t kept;
  } cases[] = {
      {"as the store writes it", whole, full + 8u},
      {"none", "", 0},
      {"shorter than dmSize and dmDriverExtra say", DevmodeHex(full, full, 8), 0},
      {"longer than they say", DevmodeHex(full + 16, full, 8), 0},
      {"a dmSize that ends before dmFields", DevmodeHex(70, 70, 0), 0},
      {"too short to hold dmSize", DevmodeHex(60, 0, 0), 0},
      {"an odd digit", whole + "a", 0},
      {"a character that is no digit", whole.substr(0, 10) + "zz" + whole.substr(12), 0},
      {"as long as dmSize and dmDriverExtra can say", DevmodeHex(2 * 0xFFFFu, 0xFFFF, 0xFFFF), 2 * 0xFFFFu},
  };
  for (const auto& c : cases) {
    const auto job = ParseJobRecord(3, "printer=Office\ndevmode=" + c.devmode + "\npages=2\n");
    ASSERT_TRUE(job) << c.what;
    EXPECT_EQ(job->devmode.size(), c.kept) << c.what;
    EXPECT_EQ(job->pages, 2u) << c.what;
    EXPECT_EQ(job->printer, u"Office") << c.what;
  }
}

TEST(JobRecord, ReadsEachLineOfTheRecord) {
  const auto job = ParseJobRecord(12, "printer=P\rdocument=A = B\nignored line\nstatus=4\r\nsubmitted=133\nretry=9");
  ASSERT_TRUE(job);
  EXPECT_EQ(job->id, 12u);
  EXPECT_EQ(job->printer, u"P\rdocument=A = B");  // only a line feed ends a line
  EXPECT_EQ(job->status, 4u);                     // a number stops at what is not a digit
  EXPECT_EQ(job->submitted, 133u);
  EXPECT_EQ(job->retryAt, 9u);  // the last line needs no line feed
  EXPECT_FALSE(ParseJobRecord(1, "no key\nat all\n"));
  EXPECT_FALSE(ParseJobRecord(1, ""));
}

}  // namespace
