// The monitor window's printer list and address box, in a process of a test
// machine that hosts the monitor window and fills its list as a sender
// would; driven through the automation interface as a person would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SM/Wardlet/monitor_test_support.h"
#include "SM/common/status_messages.h"
#include "platform/devices/usb_printer.h"
#include "platform/kernel/text.h"
#include "platform/testing/machine_processes.h"
#include "platform/user/automation.h"
#include "platform/user/picture_test_support.h"

namespace korla::wardlet::testing {
namespace {

namespace automation = korla::automation;
using korla::user::testing::LooksAsExpected;
using korla::status_source::StatusSource;
using korla::user::testing::ReadPicture;

constexpr int kList = 1002;
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

using Table = std::vector<std::vector<std::u16string>>;

// Where pixels of one colour lie in a picture, within a band of rows.
RECT PixelsOf(const korla::user::testing::Picture& picture, COLORREF color, LONG fromY, LONG left, LONG right) {
  RECT box{picture.width, picture.height, -1, -1};
  for (LONG y = fromY; y < picture.height; ++y)
    for (LONG x = left; x < std::min(right, picture.width); ++x)
      if (picture.At(x, y) == color) {
        box = RECT{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
      }
  return box;
}

class PrinterListTest : public MonitorProcessTest {
 protected:
  void SetUp() override {
    StartMonitor(LIST_HOST);
    monitor_ = Monitor();
    ASSERT_NE(monitor_, nullptr);
    ASSERT_TRUE(automation::WaitFor(
        [&] {
          for (const auto& window : automation::ListWindows())
            if (window.processId == source_->processId() && window.className == u"WardletListFeeder")
              feeder_ = window.handle;
          return feeder_ != nullptr;
        },
        kPatience));
  }

  // Hands the monitor window a list, one "NAME\tFIRST\tSECOND\tCLASS" line per entry.
  void Feed(std::u16string_view lines) {
    const std::u16string text(lines);
    SendMessageW(feeder_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    ASSERT_TRUE(automation::Settle(monitor_));
  }
  Table Rows() {
    const auto list = automation::ReadControl(monitor_, kList);
    return list ? list->cells : Table{{u"<no list>"}};
  }
  HWND List() {
    const auto list = automation::ReadControl(monitor_, kList);
    return list ? list->handle : nullptr;
  }
  void ShowMonitor() {
    PostMessageW(monitor_, WM_COMMAND, 32771, 0);
    ASSERT_TRUE(automation::Settle(monitor_));
  }
  // A point of the list's picture in the list's client coordinates: the
  // picture shows its one-pixel border.
  static POINT InList(LONG x, LONG y) { return POINT{x - 1, y - 1}; }
  HWND WaitForAddressBox() {
    HWND found = nullptr;
    automation::WaitFor(
        [&] {
          for (const auto& window : automation::ListWindows())
            if (window.processId == source_->processId() && window.text == u"Printer Address" && window.visible)
              found = window.handle;
          return found != nullptr;
        },
        kPatience);
    return found;
  }
  std::u16string AddressShown() {
    HWND box = WaitForAddressBox();
    if (!box) return u"<no box>";
    const auto text = automation::ReadControl(box, 1129);
    return text ? text->text : u"<no text>";
  }
  bool BoxCloses(HWND box) {
    return automation::WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); }, kPatience);
  }

  std::optional<gdi::IconPixels> TrayPicture() {
    const auto icon = OurIcon();
    return icon ? std::optional(icon->picture) : std::nullopt;
  }

  HWND monitor_ = nullptr;
  HWND feeder_ = nullptr;
};

TEST_F(PrinterListTest, ListRefillsOnlyWhenAnEntryDiffersFromItsRow) {
  const struct {
    const char16_t* entries;
    Table rows;
  } steps[] = {
      // An empty first text shows string 1041.
      {u"P1\tPrinting\t50%\t2\nP2\t\t\t126", {{u"P1", u"Printing", u"50%"}, {u"P2", u"Ready", u""}}},
      // Names match without regard to case; the rows of other printers stay.
      {u"p1\tPrinting\t50%\t128", {{u"P1", u"Printing", u"50%"}, {u"P2", u"Ready", u""}}},
      // Nothing at all: nothing changes.
      {u"", {{u"P1", u"Printing", u"50%"}, {u"P2", u"Ready", u""}}},
      // Texts compare exactly.
      {u"P1\tprinting\t50%\t2", {{u"P1", u"printing", u"50%"}}},
      {u"P1\tprinting\t40%\t2", {{u"P1", u"printing", u"40%"}}},
      // The empty first text differs from the 1041 its row shows, so the list is made again.
      {u"P3\t\t\t128\nP1\tprinting\t40%\t2", {{u"P3", u"Ready", u""}, {u"P1", u"printing", u"40%"}}},
      {u"P3\t\t\t128", {{u"P3", u"Ready", u""}}},
  };
  for (const auto& step : steps) {
    Feed(step.entries);
    EXPECT_EQ(Rows(), step.rows) << text::Utf16ToUtf8(step.entries);
  }
  // Texts that fill their fields without a terminating zero end within them
  // (the automation reads at most 255 characters of a cell).
  const std::u16string longName(300, u'n'), longFirst(300, u'f'), longSecond(100, u's');
  Feed(longName + u"\t" + longFirst + u"\t" + longSecond + u"\t2");
  EXPECT_EQ(Rows(), (Table{{longName.substr(0, 255), longFirst.substr(0, 255), longSecond.substr(0, 63)}}));
  Feed(u"P3\t\t\t128");

  // A list posted by another process is no array of the monitor's: ignored.
  PostMessageW(monitor_, sm::WM_PRINTER_LIST, 0x1234, 1);
  ASSERT_TRUE(automation::Settle(monitor_));
  EXPECT_EQ(Rows(), (Table{{u"P3", u"Ready", u""}}));
}

TEST_F(PrinterListTest, ARefillWithoutStatusesThatNeedAttentionTurnsTheTrayIconBack) {
  const auto normal = IconOfLanguageModule(130);
  const auto alert = IconOfLanguageModule(155);
  ASSERT_NE(normal, alert);
  shell::RestartTaskbar();
  ASSERT_TRUE(automation::WaitFor([&] { return TrayPicture() == normal; }, kPatience));
  const auto alerted = [&] {
    return automation::WaitFor([&] { return TrayPicture() == alert; }, kPatience);
  };
  ASSERT_TRUE(source_->Printer(u"P1") && source_->Code(40021));
  ASSERT_TRUE(alerted());

  Feed(u"P1\tPaper jam\t\t2\nP2\tReady\t\t128");
  EXPECT_EQ(TrayPicture(), alert) << "a printer still needs attention";
  Feed(u"P1\tReady\t\t128\nP2\tOffline\t\t126");
  EXPECT_EQ(TrayPicture(), normal);

  ASSERT_TRUE(source_->Code(40600));
  ASSERT_TRUE(alerted());
  Feed(u"P1\tReady\t\t128");
  EXPECT_EQ(TrayPicture(), alert) << "every entry matched its row: the list and the icon stay";
}

TEST_F(PrinterListTest, LinkNamesOpenTheirPopUpByClickOrEnter) {
  Feed(u"Office printer\tPrinting\t50%\t2\nBasement\tOffline: the cover is open and the paper tray is empty\tA wide text beyond its column\t126");
  ShowMonitor();
  EXPECT_TRUE(LooksAsExpected(List(), machine_.root(), "printer-list.png"));
  const auto picture = ReadPicture(machine_.root() / "printer-list.png");
  const RECT link = PixelsOf(picture, kBlue, 0, 0, picture.width);
  ASSERT_LT(link.left, link.right) << "no link drawn";
  const RECT plain = PixelsOf(picture, kBlack, link.bottom + 2, link.left, link.left + 40);
  ASSERT_LT(plain.left, plain.right) << "no second name drawn";
  const POINT onLink = InList((link.left + link.right) / 2, (link.top + link.bottom) / 2);
  const POINT pastLink = InList(link.right + 12, (link.top + link.bottom) / 2);
  const POINT onPlain = InList(plain.left + 4, (plain.top + plain.bottom) / 2);
  const POINT belowRows = InList(link.left + 4, picture.height - 6);

  HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
  ASSERT_TRUE(automation::MoveMouse(List(), onLink));
  EXPECT_EQ(automation::ReadCursor(), hand);
  ASSERT_TRUE(automation::MoveMouse(List(), pastLink));
  EXPECT_NE(automation::ReadCursor(), hand);
  ASSERT_TRUE(automation::MoveMouse(List(), onPlain));
  EXPECT_NE(automation::ReadCursor(), hand);

  // Nothing opens: the plain name, Enter on its row, the space past the
  // link, Enter with no row focused.
  ASSERT_TRUE(automation::ClickAt(List(), onPlain));
  ASSERT_TRUE(automation::PressKey(List(), VK_RETURN));
  ASSERT_TRUE(automation::ClickAt(List(), pastLink));
  ASSERT_TRUE(automation::ClickAt(List(), belowRows));
  ASSERT_TRUE(automation::PressKey(List(), VK_RETURN));
  // Focused by the click past its text, the link's row opens with Enter.
  ASSERT_TRUE(automation::ClickAt(List(), pastLink));
  ASSERT_TRUE(automation::PressKey(List(), VK_RETURN));
  ASSERT_NE(automation::WaitForWindow(u"ShowDlg", u"Office printer Status", kPatience), nullptr);
  WCHAR runMode[8] = {};
  GetPrivateProfileStringW(u"Office printer", u"RunMode", u"", runMode, 8, dataFile_);
  EXPECT_EQ(std::u16string(runMode), u"1");
  // A click on the link brings the open pop-up forward and starts none.
  ASSERT_TRUE(automation::ClickAt(List(), onLink));
  ASSERT_TRUE(automation::Settle(monitor_));
  EXPECT_EQ(PopupLog(), std::vector<std::string>{"start Office printer"});
}

TEST_F(PrinterListTest, TheOpenCommandOpensTheFirstRowsPopUpOnce) {
  Feed(u"Office printer\tPrinting\t50%\t2\nBasement\tOffline\t\t126");
  WritePrivateProfileStringW(u"Office printer", u"RunMode", u"0", dataFile_);
  PostMessageW(monitor_, WM_COMMAND, 32776, 0);
  HWND popup = automation::WaitForWindow(u"ShowDlg", u"Office printer Status", kPatience);
  ASSERT_NE(popup, nullptr);
  WCHAR runMode[8] = {};
  GetPrivateProfileStringW(u"Office printer", u"RunMode", u"", runMode, 8, dataFile_);
  EXPECT_EQ(std::u16string(runMode), u"1");

  // Open already, the pop-up is not started again: one pop-up runs once the
  // monitor has handled the command.
  PostMessageW(monitor_, WM_COMMAND, 32776, 0);
  ASSERT_TRUE(automation::Settle(monitor_));
  int popups = 0;
  korla::testing::ForEachMachineProcess(SYNCHRONIZE, [&](HANDLE, std::u16string_view program) {
    popups += text::EqualsNoCase(program, sm::kPopupProgram);
  });
  EXPECT_EQ(popups, 1);
}

TEST_F(PrinterListTest, AddressBoxShowsTheUsbPrintersAddressOrThatItIsUnknown) {
  devices::UsbPrinterSpec spec;
  spec.usbInstanceId = u"USB\\VID_ABCD&PID_0001\\5&1";
  spec.printerInstanceId = u"USBPRINT\\KORLAQX-T7730N\\7&1&0&USB001";
  spec.portNumber = 1;
  const int printer = devices::StartVirtualUsbPrinter(VIRTUAL_USB_PRINTER, spec, "address=10.0.0.255");
  ASSERT_GT(printer, 0);
  WritePrivateProfileStringW(u"P1", u"PortName", u"USB001", dataFile_);
  WritePrivateProfileStringW(u"P1", u"PortType", u"1", dataFile_);
  Feed(u"P1\tReady\t\t128");

  PostMessageW(monitor_, WM_COMMAND, 32775, 0);
  EXPECT_EQ(AddressShown(), u"Printer address: 10.0.0.255");
  HWND box = WaitForAddressBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(automation::ReadControl(box, 1133)->text, u"Status Monitor");
  EXPECT_TRUE(LooksAsExpected(box, machine_.root(), "address-box.png"));
  ASSERT_TRUE(automation::Click(box, 1130));
  ASSERT_TRUE(BoxCloses(box));

  // No printer answers: no address of zeros, but one not known.
  ASSERT_TRUE(devices::StopVirtualUsbPrinter(printer));
  PostMessageW(monitor_, WM_COMMAND, 32775, 0);
  EXPECT_EQ(AddressShown(), u"Printer address: unknown");
  box = WaitForAddressBox();
  ASSERT_TRUE(automation::PressKey(box, VK_ESCAPE));
  ASSERT_TRUE(BoxCloses(box));

  // Another port type shows the box without an address; the exit ends the
  // open box and the monitor.
  WritePrivateProfileStringW(u"P1", u"PortType", u"2", dataFile_);
  PostMessageW(monitor_, WM_COMMAND, 32775, 0);
  EXPECT_EQ(AddressShown(), u"");
  PostMessageW(monitor_, WM_COMMAND, 32774, 0);
  EXPECT_EQ(source_->WaitForExit(kPatience), std::optional<DWORD>(0));
}

}  // namespace
}  // namespace korla::wardlet::testing
