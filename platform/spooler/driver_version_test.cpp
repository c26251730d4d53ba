#include "platform/spooler/driver_version.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A version record: wLength, wValueLength, the key and a VS_FIXEDFILEINFO of
// file version 5.4.3.2, in `size` bytes.
std::vector<std::byte> Record(WORD length, WORD valueLength, std::size_t size = 92) {
  std::vector<std::byte> data(std::max<std::size_t>(size, 92));
  auto put = [&](std::size_t offset, auto value) { std::memcpy(data.data() + offset, &value, sizeof value); };
  put(0, length);
  put(2, valueLength);
  const std::u16string key = u"VS_VERSION_INFO";
  std::memcpy(data.data() + 6, key.c_str(), (key.size() + 1) * 2);
  const DWORD fixed[] = {0xFEEF04BD, 0x10000, 0x00050004, 0x00030002, 0x00050004, 0x00030002, 0x3F, 0, 4, 3, 3, 0, 0};
  std::memcpy(data.data() + 40, fixed, sizeof fixed);
  data.resize(size);
  return data;
}

TEST(DriverVersion, AVersionRecordIsReadWithinTheLengthsItGives) {
  struct Case {
    const char* what;
    std::vector<std::byte> record;
    ULONGLONG version;
  } cases[] = {
      {"as a resource compiler writes it", Record(92, 52), 0x0005000400030002ull},
      {"followed by its children", Record(120, 52, 120), 0x0005000400030002ull},
      {"padded after its end", Record(92, 52, 96), 0x0005000400030002ull},
      {"longer than the resource", Record(93, 52), 0},
      {"whose value is longer than the record", Record(92, 53), 0},
      {"whose value is shorter than VS_FIXEDFILEINFO", Record(92, 51), 0},
      {"a record that ends inside VS_FIXEDFILEINFO", Record(80, 52), 0},
      {"cut short", Record(92, 52, 91), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(korla::spooler::FileVersionOfRecord(c.record), c.version) << c.what;
}

}  // namespace
