// Unique printer and port names against what the spooler holds.
#include "setup/operations/printer_names.h"

#include <gtest/gtest.h>

#include <string>

#include "Nimbrel/product_monitor_test_support.h"
#include "platform/user/user_test_support.h"
#include "setup/operations/message_box_answer.h"
#include "setup/operations/tcp_port_creation.h"

namespace setup {
namespace {

const std::u16string kModel = u"QX-T7730N Series";

class PrinterNamesTest : public korla::user::testing::PersonTest {
 protected:
  void AddPrinter(const std::u16string& name) { ASSERT_TRUE(nimbrel::testing::AddPrinterOnPort(name, u"LPT1:")); }
  void AddStandardPort(const std::u16string& name) { ASSERT_TRUE(nimbrel::testing::AddStandardTcpPort(name)); }
};

TEST_F(PrinterNamesTest, PrinterNumbersRiseAboveTheHighestInUse) {
  int number = 0;
  EXPECT_EQ(MakeUniquePrinterName(kModel, &number), kModel + u" 0000");
  EXPECT_EQ(number, 0);
  AddPrinter(kModel);  // the bare base name counts for nothing
  AddPrinter(kModel + u" 0003");
  AddPrinter(kModel + u" 0007");
  AddPrinter(u"Other 0042");
  EXPECT_EQ(MakeUniquePrinterName(kModel, &number), kModel + u" 0008");
  EXPECT_EQ(number, 8);
  EXPECT_EQ(MakeUniquePrinterName(kModel, &number), kModel + u" 0008");  // nothing new: the same name
  number = 12;
  EXPECT_EQ(MakeUniquePrinterName(kModel, &number), kModel + u" 0012");
}

TEST_F(PrinterNamesTest, PortSuffixes) {
  const std::u16string base = u"IPP_10.0.0.5_";
  EXPECT_EQ(MakeUniquePortName(base), base + u"001");
  AddStandardPort(base + u"000");
  EXPECT_EQ(MakeUniquePortName(base), base + u"002");
  AddStandardPort(base + u"009");
  EXPECT_EQ(MakeUniquePortName(base), base + u"010");
  const std::u16string other = u"OTHER_";
  AddStandardPort(other + u"abc");  // letters count as 1
  EXPECT_EQ(MakeUniquePortName(other), other + u"002");
}

TEST_F(PrinterNamesTest, MoreThan256NetworkPortsAreAnError) {
  for (int n = 0; n < 257; ++n) AddStandardPort(u"NET_" + std::u16string(1, static_cast<char16_t>(u'A' + n / 26 % 26)) + std::u16string(1, static_cast<char16_t>(u'a' + n % 26)));
  Person([] { testing::AnswerMessageBoxWithOk(u"Find Net Port Error"); });
  EXPECT_EQ(MakeUniquePortName(u"IPP_10.0.0.5_"), u"");
  WaitForPerson();
}

TEST_F(PrinterNamesTest, OnlyStandardTcpPortsCount) {
  ASSERT_TRUE(nimbrel::testing::InstallProductMonitor());
  WCHAR name[kPortNameChars];
  ASSERT_TRUE(AddMonitorPort(u"10.0.0.7", nimbrel::testing::kMonitor, std::u16string(korla::spooler::kProductPortMonitorDll).c_str(), name));
  EXPECT_EQ(MakeUniquePortName(u"IPP_10.0.0.7"), u"IPP_10.0.0.7001");
}

}  // namespace
}  // namespace setup
