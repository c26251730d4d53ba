/*
 * Checks the address text: three addresses rendered after the prefix, and the cut to 255
 * characters.
 */
#include "SM/Wardlet/printer_address.h"

#include <gtest/gtest.h>

#include <string>

namespace korla::wardlet {
namespace {

TEST(PrinterAddressText, ShowsBytes152To155InDottedDecimalAfterThePrefix) {
  const struct {
    BYTE address[4];
    std::u16string text;
  } cases[] = {
      {{10, 0, 0, 255}, u"Address: 10.0.0.255"},
      {{0, 0, 0, 0}, u"Address: 0.0.0.0"},
      {{192, 168, 1, 7}, u"Address: 192.168.1.7"},
  };
  for (const auto& c : cases) {
    BYTE reply[kAddressReplyBytes] = {};
    std::fill(reply, reply + 152, BYTE{9});  // the rest of the block is not shown
    // Only these four bytes should reach the text.
    std::copy_n(c.address, 4, reply + 152);
    EXPECT_EQ(PrinterAddressText(u"Address: ", reply), c.text);
  }
}

TEST(PrinterAddressText, IsCutTo255Characters) {
  const BYTE reply[kAddressReplyBytes] = {};
  const std::u16string prefix(250, u'x');
  EXPECT_EQ(PrinterAddressText(prefix.c_str(), reply), prefix + u"0.0.0");
}

}  // namespace
}  // namespace korla::wardlet
