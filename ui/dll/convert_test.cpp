#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ui/dll/ui_dll_fixture.h"

namespace korla::ui::testing {
namespace {

using ConvertDevMode = BOOL(WINAPI*)(LPWSTR, PDEVMODEW, PDEVMODEW, PLONG, DWORD);

class ConvertTest : public UiDllTest {
 protected:
  BOOL Convert(const void* input, void* output, LONG* count, DWORD mode) {
    std::u16string printer(u"Office");
    return Export<ConvertDevMode>("DrvConvertDevMode")(printer.data(), static_cast<PDEVMODEW>(const_cast<void*>(input)),
                                                       static_cast<PDEVMODEW>(output), count, mode);
  }
  DriverDevmode record_ = DriverRecord();
};

TEST_F(ConvertTest, IntoTheOldLayout) {
  std::vector<BYTE> output(304, 0xEE);
  LONG count = 300;
  SetLastError(0);
  EXPECT_FALSE(Convert(&record_, output.data(), &count, 2));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(count, 304);
  EXPECT_EQ(output[0], 0xEE);

  EXPECT_TRUE(Convert(&record_, output.data(), &count, 2));
  EXPECT_EQ(count, 304);
  const auto* dm = reinterpret_cast<const DEVMODEW*>(output.data());
  EXPECT_EQ(dm->dmSpecVersion, 0x320);
  EXPECT_EQ(dm->dmDriverVersion, 0x350);
  EXPECT_EQ(dm->dmSize, 192);
  EXPECT_EQ(dm->dmDriverExtra, 112);
  EXPECT_EQ(std::memcmp(dm->dmDeviceName, record_.Public.dmDeviceName, sizeof dm->dmDeviceName), 0);
  EXPECT_EQ(std::memcmp(output.data() + 72, reinterpret_cast<const BYTE*>(&record_) + 72, 192 - 72), 0);
  EXPECT_EQ(std::vector<BYTE>(output.begin() + 192, output.end()), std::vector<BYTE>(112, 0));
}

TEST_F(ConvertTest, IntoTheCallersLayout) {
  // A caller's record of this driver with other settings takes the record's.
  DriverDevmode output = DriverRecord(u"Other");
  output.Public.dmCopies = 7;
  output.Private.Duplex = 5;
  LONG count = sizeof output;
  EXPECT_TRUE(Convert(&record_, &output, &count, 1));
  EXPECT_EQ(count, 5064);
  EXPECT_EQ(std::memcmp(&output, &record_, sizeof output), 0);

  count = 5000;
  SetLastError(0);
  EXPECT_FALSE(Convert(&record_, &output, &count, 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(ConvertTest, AnOutputWithoutLayoutMustHoldTheInputsLayout) {
  // The output names a spec version but no driver layout, so the conversion
  // writes the input's 5064 bytes: a 220-byte buffer is refused, untouched.
  std::vector<BYTE> small(220, 0);
  reinterpret_cast<DEVMODEW*>(small.data())->dmSpecVersion = 0x401;
  const std::vector<BYTE> before = small;
  LONG count = 220;
  SetLastError(0);
  EXPECT_FALSE(Convert(&record_, small.data(), &count, 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(small, before);

  std::vector<BYTE> output(5064, 0);
  reinterpret_cast<DEVMODEW*>(output.data())->dmSpecVersion = 0x401;
  count = 5064;
  EXPECT_TRUE(Convert(&record_, output.data(), &count, 1));
  EXPECT_EQ(count, 5064);
  EXPECT_EQ(std::memcmp(output.data(), &record_, 5064), 0);
}

TEST_F(ConvertTest, RefusedRequests) {
  LONG count = 5064;
  DriverDevmode output{};
  SetLastError(0);
  EXPECT_FALSE(Convert(&record_, &output, nullptr, 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetLastError(1234);
  EXPECT_FALSE(Convert(&record_, &output, &count, 8));
  EXPECT_EQ(GetLastError(), 1234u);
  // A source without spec version cannot be converted.
  DriverDevmode empty{};
  output = DriverRecord();
  EXPECT_FALSE(Convert(&empty, &output, &count, 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
}  // namespace korla::ui::testing
