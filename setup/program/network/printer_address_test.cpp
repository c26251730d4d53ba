// The addresses and host names the printer list page accepts when typed.
#include "setup/program/network/printer_address.h"

#include <gtest/gtest.h>

#include "platform/kernel/text.h"

namespace setup {
namespace {

TEST(PrinterAddressTest, Table) {
  const struct {
    std::u16string_view text;
    bool accepted;
  } cases[] = {
      {u"192.168.1.10", true},
      {u"1.0.0.0", true},
      {u"255.255.255.254", true},
      {u"255.255.255.255", false},  // broadcast
      {u"0.1.2.3", false},          // the first part starts at 1
      {u"01.2.3.4", false},
      {u"192.168.01.10", false},    // leading zero, and dots are no host name
      {u"192.168.1.256", false},
      {u"192.168.1", false},
      {u"12345", false},            // digits only
      {u"123456789012345", false},
      {u"printer-01", true},
      {u"p", true},
      {u"abcdefghijklmno", true},   // 15 characters
      {u"abcdefghijklmnop", false}, // 16
      {u"printer_01", false},
      {u"printer.example", false},
      {u"2001:db8::20", true},
      {u"fe80::1", true},
      {u"", false},
      {u" 192.168.1.10", false},
      {u"打印机", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsInstallableAddress(c.text), c.accepted) << korla::text::Utf16ToUtf8(c.text);
}

}  // namespace
}  // namespace setup
