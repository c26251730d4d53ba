// The device sheet's page shown through PrinterProperties for a printer on
// a USB port, driven as a person would from another thread, with the
// virtual printer behind the port.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <thread>

#include "platform/devices/usb_printer_fixture.h"
#include "platform/kernel/text.h"
#include "platform/user/automation.h"
#include "ui/dll/usb_printer_queue_fixture.h"

namespace korla::ui::testing {
namespace {

namespace automation = korla::automation;
using devices::UsbPrinterWrite;
using devices::testing::Frame;

constexpr int kDriverNameText = 1248;
constexpr int kVersionText = 1448;
constexpr int kList = 1393;
constexpr int kSleepLabel = 1447;

class DevicePageTest : public UsbPrinterQueueTest {
 protected:
  // Shows the device sheet of `printer` while `person` works it.
  void Show(const std::function<void(HWND)>& person, std::u16string printer = u"Desk") {
    std::thread helper([&] {
      HWND sheet = automation::WaitForWindow(nullptr, (printer + u" Properties").c_str());
      ASSERT_NE(sheet, nullptr);
      ASSERT_TRUE(automation::Settle(sheet));
      person(sheet);
    });
    // With the right to change the printer when the user has it, else to look only.
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE handle = nullptr;
    if (!OpenPrinterW(printer.data(), &handle, &all)) {
      EXPECT_TRUE(OpenPrinterW(printer.data(), &handle, nullptr));
    }
    EXPECT_TRUE(PrinterProperties(nullptr, handle));
    helper.join();
    ClosePrinter(handle);
  }

  static void SavePage(HWND sheet, const std::string& name) {
    const std::filesystem::path folder = UI_PICTURES_DIR;
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(automation::SavePicture(sheet, folder / name));
  }

  std::optional<std::u16string> Stored() {
    WCHAR text[64] = {};
    DWORD type = 0, got = 0;
    if (GetPrinterDataW(Open(u"Desk"), const_cast<LPWSTR>(u"SleepTime"), &type, reinterpret_cast<LPBYTE>(text), sizeof text - 2, &got) !=
        ERROR_SUCCESS)
      return std::nullopt;
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(got, (std::char_traits<char16_t>::length(text) + 1) * 2) << "the terminating zero is counted";
    return text;
  }
};

TEST_F(DevicePageTest, ThePageAsksThePrinterAndOkSetsTheChosenSleepTime) {
  Attach("sleepTime=15\n");
  Show([](HWND sheet) {
    EXPECT_EQ(automation::ReadControl(sheet, kDriverNameText)->text, kDriverName);
    const std::string version = text::Utf16ToUtf8(automation::ReadControl(sheet, kVersionText)->text);
    EXPECT_TRUE(std::regex_match(version, std::regex(R"(\d+\.\d+\.\d+\.\d+)"))) << version;
    const auto list = *automation::ReadControl(sheet, kList);
    EXPECT_EQ(list.items, (std::vector<std::u16string>{u"1 minute", u"5 minutes", u"15 minutes", u"30 minutes", u"60 minutes"}));
    EXPECT_EQ(list.selection, 2);
    EXPECT_TRUE(list.enabled);
    SavePage(sheet, "device_page_enus.png");
    EXPECT_TRUE(automation::ChooseItem(sheet, kList, u"30 minutes"));
    EXPECT_TRUE(automation::ReadControl(sheet, ID_APPLY_NOW)->enabled);
    EXPECT_TRUE(automation::Click(sheet, IDOK));
  });
  EXPECT_EQ(State().sleepTime, 30);
  EXPECT_EQ(Stored(), u"30");
  std::vector<std::string> frames;
  std::string current;
  int connection = 0;
  for (const UsbPrinterWrite& write : Writes()) {
    if (write.connection != connection && !current.empty()) frames.push_back(std::exchange(current, {}));
    connection = write.connection;
    current += write.bytes;
  }
  frames.push_back(current);
  // Asked when the page opened and on the choice, then set.
  EXPECT_EQ(frames, (std::vector<std::string>{Frame(0x83, 0), Frame(0x83, 0), Frame(0x82, 30)}));
}

// What the page shows when it opens, for printers, queues and users of every kind.
struct OpeningCase {
  const char* what;
  const char* printer;    // state lines
  const char16_t* stored; // "SleepTime", or none
  bool administrator;
  bool elevated;
  bool busy;              // a job is held open in the queue
  int selection;
  bool enabled;
  bool asked;             // the printer received an ask
};

TEST_F(DevicePageTest, TheOpeningShowsThePrintersValueElseTheStoredOneElseOne) {
  const OpeningCase cases[] = {
      {"answers 15", "sleepTime=15\n", u"60", true, true, false, 2, true, true},
      {"answers 10, not listed", "sleepTime=10\n", u"60", true, true, false, 0, true, true},
      {"silent", "sleepTime=15\nreplyNever=1\n", u"30", true, true, false, 3, true, true},
      {"silent, nothing stored", "sleepTime=15\nreplyNever=1\n", nullptr, true, true, false, 0, true, true},
      {"answers after the bound", "sleepTime=15\nreplyDelay=60000\n", u"5", true, true, false, 1, true, true},
      {"answers short", "sleepTime=15\nreplyLength=12\n", u"30", true, true, false, 3, true, true},
      {"stored text is no number", "sleepTime=15\nreplyNever=1\n", u"thirty", true, true, false, 0, true, true},
      {"busy queue", "sleepTime=15\n", u"30", true, true, true, 3, true, false},
      {"standard user", "sleepTime=60\n", u"30", false, false, false, 4, false, true},
      {"administrator not elevated", "sleepTime=60\n", u"30", true, false, false, 4, false, true},
  };
  Attach("sleepTime=15\n");
  HANDLE desk = Open(u"Desk");
  for (const OpeningCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(devices::WriteUsbPrinterState(spec_.usbInstanceId, *devices::StateFromText(c.printer)));
    DeletePrinterDataW(desk, const_cast<LPWSTR>(u"SleepTime"));
    if (c.stored) {
      std::u16string stored = c.stored;
      SetPrinterDataW(desk, const_cast<LPWSTR>(u"SleepTime"), REG_SZ, reinterpret_cast<LPBYTE>(stored.data()),
                      static_cast<DWORD>((stored.size() + 1) * 2));
    }
    machine::Facts facts = machine::GetFacts();
    facts.administrator = c.administrator;
    facts.elevated = c.elevated;
    machine_.SetFacts(facts);
    HANDLE writer = nullptr;
    if (c.busy) {
      ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Desk"), &writer, nullptr));
      std::u16string document = u"held";
      DOC_INFO_1W doc{document.data(), nullptr, nullptr};
      ASSERT_NE(StartDocPrinterW(writer, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
    }
    const std::size_t before = Writes().size();
    Show([&](HWND sheet) {
      const auto list = *automation::ReadControl(sheet, kList);
      EXPECT_EQ(list.selection, c.selection);
      EXPECT_EQ(list.enabled, c.enabled);
      EXPECT_TRUE(list.visible);
      EXPECT_TRUE(automation::Click(sheet, IDCANCEL));
    });
    EXPECT_EQ(Writes().size() > before, c.asked);
    if (writer) {
      EXPECT_TRUE(EndDocPrinter(writer));
      ClosePrinter(writer);
    }
  }
}

}  // namespace
}  // namespace korla::ui::testing
