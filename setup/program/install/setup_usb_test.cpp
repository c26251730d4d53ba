// The first page by the USB printers attached, printers plugged in and
// pulled out while it shows, and the ports an install for USB takes.
#include "setup/program/setup_app_fixture.h"

#include "platform/devices/usb_printer.h"

namespace setup::testing {
namespace {

// The id of the model list; when it cannot be read, the first page is taken to be the USB-only
// page.
constexpr int kModelList = 1010;
constexpr char kSecondModel[] = "KORLA QX-T7730N Series Plus";

class SetupUsbTest : public SetupAppTest {
 protected:
  // SetUp adds a second model whose USB id differs only in its product id, so a plugged printer's
  // hardware id tells which model it is. The &amp; is the ampersand escaped for the XML config.
  void SetUp() override {
    SetupAppTest::SetUp();
    // A second model on product id 0002; the first stays on 0001.
    EditConfig("</MODEL>", std::string("<Model_Info type=\"3\">") + kSecondModel + "</Model_Info></MODEL>");
    EditConfig("</USB>", std::string("<USB_Info ID=\"") + kSecondModel + "\">USB\\VID_ABCD&amp;PID_0002</USB_Info></USB>");
  }
  // A printer of this hardware id on a USB port, its instance named after the port.
  static korla::devices::UsbPrinterSpec Printer(std::u16string_view hardware, DWORD port) {
    // The instance is hardware\port; for example, kFirstId on port 10 gives
    // USB\VID_ABCD&PID_0001\10. Building the same spec again later unplugs that same printer.
    korla::devices::UsbPrinterSpec spec;
    const std::string instance = std::to_string(port);
    spec.usbInstanceId = std::u16string(hardware) + u"\\" + std::u16string(instance.begin(), instance.end());
    spec.portNumber = port;
    return spec;
  }
  static std::u16string Text(HWND window, int id) {
    const auto control = automation::ReadControl(window, id);
    return control ? control->text : u"<none>";
  }
  HWND StartFrame() {
    setup_ = Start(u"");
    HWND frame = ChoicePageOf(setup_);
    EXPECT_NE(frame, nullptr);
    return frame;
  }
  // Install for USB as far as the install page; what it takes.
  std::string Install(HWND frame) {
    // Returns the first "install: " line of the debug log without its newline; when the line has
    // no newline, substr stops at the end of the log.
    EXPECT_TRUE(automation::Click(frame, kInstallButton));
    EXPECT_TRUE(WaitForDebugText("install: "));
    const std::string log = DebugLog();
    const std::size_t at = log.find("install: ");
    return log.substr(at, log.find('\n', at) - at);
  }
  HANDLE setup_ = nullptr;
};

constexpr char16_t kFirstId[] = u"USB\\VID_ABCD&PID_0001";
constexpr char16_t kFirstFaxId[] = u"USB\\VID_ABCD&PID_0001&MI_02";
constexpr char16_t kSecondId[] = u"USB\\VID_ABCD&PID_0002";
constexpr char16_t kSecondFaxId[] = u"USB\\VID_ABCD&PID_0002&MI_02";

TEST_F(SetupUsbTest, TheFirstPageFollowsThePrintersAttached) {
  // Per the cases, a type-1 model with only its own printer attached gives the USB-only page. Its
  // fax interface adds a second entry, and the list comes back. Two printers of one model select
  // that model; two models leave the first entry shown.
  const struct {
    bool typeOne;
    std::vector<std::u16string_view> plugged;
    bool usbOnly;
    std::u16string_view model;
  } cases[] = {
      {true, {}, false, u"KORLA QX-T7730N Series"},
      {true, {kFirstId}, true, u""},
      {true, {kFirstId, kFirstFaxId}, false, u"KORLA QX-T7730N Series"},  // the fax interface makes two entries
      {false, {kSecondId, kSecondId}, false, u"KORLA QX-T7730N Series Plus"},
      {false, {kFirstId, kSecondId}, false, u"KORLA QX-T7730N Series"},  // two models: nothing selected but the first entry
      {false, {kSecondId}, false, u"KORLA QX-T7730N Series Plus"},
  };
  bool typeOne = false;
  for (const auto& c : cases) {
    // The type attribute is swapped only when the case's setting changes from the previous one,
    // since the edit must find the current text.
    if (c.typeOne != typeOne) {
      const std::string three = "<Model_Info type=\"3\">KORLA QX-T7730N Series<";
      const std::string one = "<Model_Info type=\"1\">KORLA QX-T7730N Series<";
      EditConfig(c.typeOne ? three : one, c.typeOne ? one : three);
      typeOne = c.typeOne;
    }
    // Ports start at 10 for each case, and the same sequence is rebuilt to unplug exactly what was
    // plugged.
    DWORD port = 10;
    for (std::u16string_view hardware : c.plugged) ASSERT_TRUE(korla::devices::PlugUsbPrinter(Printer(hardware, port++)));
    HWND frame = StartFrame();
    ASSERT_NE(frame, nullptr);
    const bool usbOnly = automation::ReadControl(frame, kModelList) == std::nullopt;
    EXPECT_EQ(usbOnly, c.usbOnly) << c.plugged.size();
    if (c.usbOnly) {
      KeepPicture(frame, "usb-only-enus.png");
    } else {
      EXPECT_EQ(Text(frame, kModelList), c.model) << c.plugged.size();
    }
    CloseConfirmed(setup_, frame);
    port = 10;
    for (std::u16string_view hardware : c.plugged) ASSERT_TRUE(korla::devices::UnplugUsbPrinter(Printer(hardware, port++)));
  }
}

TEST_F(SetupUsbTest, PluggingOnTheChoicePageSelectsTheModelAndLaterNothingChanges) {
  HWND frame = StartFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(Text(frame, kModelList), u"KORLA QX-T7730N Series");
  // Plugging a Plus printer while the choice page shows selects Plus. Pulling it out (logged as
  // event type 7) keeps the selection and leaves the list enabled.
  ASSERT_TRUE(korla::devices::PlugUsbPrinter(Printer(kSecondId, 5)));
  EXPECT_TRUE(automation::WaitFor([&] { return Text(frame, kModelList) == u"KORLA QX-T7730N Series Plus"; }));
  ASSERT_TRUE(korla::devices::UnplugUsbPrinter(Printer(kSecondId, 5)));
  ASSERT_TRUE(WaitForDebugText("nEventType 7"));
  ASSERT_TRUE(automation::Settle(frame));
  EXPECT_TRUE(IsWindowEnabled(automation::ReadControl(frame, kModelList)->handle));
  EXPECT_EQ(Text(frame, kModelList), u"KORLA QX-T7730N Series Plus");
  // Once the install choice is made, a printer plugged in changes no page.
  ASSERT_TRUE(automation::Click(frame, 1012));
  ASSERT_TRUE(automation::Click(frame, kInstallButton));
  ASSERT_TRUE(automation::WaitFor([&] { return !automation::ReadControl(frame, kInstallButton)->visible; }));
  ASSERT_TRUE(korla::devices::PlugUsbPrinter(Printer(kFirstId, 3)));
  ASSERT_TRUE(automation::Settle(frame));
  EXPECT_FALSE(automation::ReadControl(frame, kInstallButton)->visible);
  EXPECT_EQ(Text(frame, kModelList), u"KORLA QX-T7730N Series Plus");
}

TEST_F(SetupUsbTest, InstallForUsbTakesTheChosenModelsOwnPortsNotTheFirstDevice) {
  // Ports are handed out in order: first 3, first fax 4, second 5, second fax 6. Choosing Plus
  // therefore must give USB005 with fax USB006, not the first device's ports.
  DWORD port = 3;
  for (std::u16string_view hardware : {kFirstId, kFirstFaxId, kSecondId, kSecondFaxId})
    ASSERT_TRUE(korla::devices::PlugUsbPrinter(Printer(hardware, port++)));
  HWND frame = StartFrame();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(automation::ChooseItem(frame, kModelList, u"KORLA QX-T7730N Series Plus"));
  EXPECT_EQ(Install(frame), "install: model KORLA QX-T7730N Series Plus connection 1 found 1 port USB005 fax USB006");
}

}  // namespace
}  // namespace setup::testing
