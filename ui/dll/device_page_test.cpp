// The device sheet's page shown through PrinterProperties for a printer on
// a USB port, driven as a person would from another thread, with the
// virtual printer behind the port.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <thread>

#include "platform/devices/usb_printer_fixture.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"
#include "platform/spooler/port_records.h"
#include "platform/spooler/wsd_port_fixture.h"
#include "platform/testing/spawn.h"
#include "platform/user/automation.h"
#include "platform/user/person_test_support.h"
#include "ui/dll/sheet_change_counter.h"
#include "ui/dll/usb_printer_queue_fixture.h"
#include "ui/pages/device_page.h"

namespace korla::ui::testing {
namespace {

namespace automation = korla::automation;
using devices::testing::Frame;

// Drives the device page of the printer's property sheet end to end. Each test sets the virtual
// USB printer's state lines with Attach or WriteUsbPrinterState, stores or removes the queue's
// "SleepTime" value and sets the user's facts. It then opens the sheet with Show, which runs
// PrinterProperties on the test thread while a helper thread waits for the window and acts as the
// person. Afterwards the test checks what the page showed, the command frames the printer received
// through FramesSince, and the value Stored reads back. Table-driven tests reuse one fixture, so
// each case resets the printer state, the stored value and the facts it depends on.
constexpr int kDriverNameText = 1248;
constexpr int kVersionText = 1448;
constexpr int kList = 1393;
constexpr int kSleepLabel = 1447;
// Machine milliseconds a wait for a window allows: the machine's clock runs
// ten times as fast, and a busy computer takes seconds to show a sheet.
constexpr DWORD kEventTimeout = 300000;

// Adds the helpers every test here shares: opening the sheet with a scripted person, reading the
// stored sleep time back, holding a job open, and splitting the printer's writes into frames.
class DevicePageTest : public UsbPrinterQueueTest {
 protected:
  // Shows the device sheet of `printer` while `person` works it; the sheet
  // of a connection is titled with its queue's name, `queue`.
  void Show(const std::function<void(HWND)>& person, std::u16string printer = u"Desk", std::u16string queue = {}) {
    // The person runs on its own thread because PrinterProperties keeps the test thread until the
    // sheet closes, so every person must end by closing the sheet with OK or Cancel.
    std::thread helper([&] {
      // A connection's sheet is titled after its queue, so a non-empty `queue` wins: for
      // "\\srv\DeskShare" with queue "Desk" the title waited for is "Desk Properties".
      HWND sheet = automation::WaitForWindow(nullptr, ((queue.empty() ? printer : queue) + u" Properties").c_str(), kEventTimeout);
      ASSERT_NE(sheet, nullptr);
      ASSERT_TRUE(automation::Settle(sheet, kEventTimeout));
      person(sheet);
    });
    // With the right to change the printer when the user has it, else to look only.
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE handle = nullptr;
    // A standard user cannot get PRINTER_ALL_ACCESS, so the second open, with default rights,
    // gives the sheet a handle that only lets it look.
    if (!OpenPrinterW(printer.data(), &handle, &all)) {
      EXPECT_TRUE(OpenPrinterW(printer.data(), &handle, nullptr));
    }
    // PrinterProperties returns only once the person has closed the sheet; only after that is the
    // helper joined and the handle closed.
    EXPECT_TRUE(PrinterProperties(nullptr, handle));
    helper.join();
    ClosePrinter(handle);
  }

  // Pictures go to the build's UI_PICTURES_DIR; create_directories leaves an existing folder as it
  // is.
  static void SavePage(HWND sheet, const std::string& name) {
    const std::filesystem::path folder = UI_PICTURES_DIR;
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(automation::SavePicture(sheet, folder / name));
  }

  // Reads the queue's "SleepTime" value and returns nullopt when GetPrinterDataW fails, as it does
  // when nothing is stored.
  std::optional<std::u16string> Stored(std::u16string printer = u"Desk") {
    WCHAR text[64] = {};
    DWORD type = 0, got = 0;
    // Two bytes fewer than the buffer are offered, so the last character stays zero and `text` is
    // terminated even when the value fills the rest.
    if (GetPrinterDataW(Open(printer), const_cast<LPWSTR>(u"SleepTime"), &type, reinterpret_cast<LPBYTE>(text), sizeof text - 2, &got) !=
        ERROR_SUCCESS)
      return std::nullopt;
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    // The byte count must include the terminator: "30" is two characters, so (2 + 1) * 2 = 6
    // bytes.
    EXPECT_EQ(got, (std::char_traits<char16_t>::length(text) + 1) * 2) << "the terminating zero is counted";
    return text;
  }

  // Starts a job on "Desk" that stays open, as another program printing would.
  static HANDLE HoldJob() {
    // No EndDocPrinter is called here: the job stays open until the caller passes the returned
    // handle to EndHeldJob.
    HANDLE writer = nullptr;
    EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Desk"), &writer, nullptr));
    std::u16string document = u"held";
    DOC_INFO_1W doc{document.data(), nullptr, nullptr};
    EXPECT_NE(StartDocPrinterW(writer, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
    return writer;
  }
  static void EndHeldJob(HANDLE writer) {
    EXPECT_TRUE(EndDocPrinter(writer));
    ClosePrinter(writer);
  }

  // The command frames the printer received since write `from`, one a connection.
  std::vector<std::string> FramesSince(std::size_t from) {
    std::vector<std::string> frames;
    int connection = 0;
    // Consecutive writes on one connection are joined into one frame, and a change of connection
    // starts the next, so writes on connections 1, 1, 2 give two frames. The first write always
    // starts a frame, whatever its connection.
    const auto writes = Writes();
    for (std::size_t i = from; i < writes.size(); ++i) {
      if (frames.empty() || writes[i].connection != connection) frames.emplace_back();
      connection = writes[i].connection;
      frames.back() += writes[i].bytes;
    }
    return frames;
  }
};

// End to end: the sheet in a process of its own, korla-machine's, as the
// printer folder would show it.
TEST_F(DevicePageTest, ThePageAsksThePrinterAndOkSetsTheChosenSleepTime) {
  // With the printer at 15 minutes, the list should open on its third item, index 2.
  Attach("sleepTime=15\n");
  // `tool` is the spawned process's id, which is compared below with the process that owns the
  // sheet window.
  const int tool = korla::testing::Spawn({KORLA_MACHINE_TOOL, "printer-properties", "Desk"});
  ASSERT_GT(tool, 0);
  HWND sheet = automation::WaitForWindow(nullptr, u"Desk Properties", kEventTimeout);
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(automation::Settle(sheet, kEventTimeout));
  DWORD process = 0;
  GetWindowThreadProcessId(sheet, &process);
  EXPECT_EQ(static_cast<int>(process), tool) << "the sheet is the tool's";
  EXPECT_EQ(automation::ReadControl(sheet, kDriverNameText)->text, kDriverName);
  const std::string version = text::Utf16ToUtf8(automation::ReadControl(sheet, kVersionText)->text);
  // The version text must be four dot-separated numbers, whatever their values.
  EXPECT_TRUE(std::regex_match(version, std::regex(R"(\d+\.\d+\.\d+\.\d+)"))) << version;
  const auto list = *automation::ReadControl(sheet, kList);
  EXPECT_EQ(list.items, (std::vector<std::u16string>{u"1 minute", u"5 minutes", u"15 minutes", u"30 minutes", u"60 minutes"}));
  EXPECT_EQ(list.selection, 2);
  EXPECT_TRUE(list.enabled);
  SavePage(sheet, "device_page_enus.png");
  // Choosing a value other than the printer's marks the sheet changed, which is why Apply must be
  // enabled next.
  EXPECT_TRUE(automation::ChooseItem(sheet, kList, u"30 minutes"));
  EXPECT_TRUE(automation::ReadControl(sheet, ID_APPLY_NOW)->enabled);
  EXPECT_TRUE(automation::Click(sheet, IDOK));
  // OK closes the sheet and ends the tool, whose exit code must be zero.
  EXPECT_EQ(korla::testing::Wait(tool), 0);
  EXPECT_EQ(State().sleepTime, 30);
  EXPECT_EQ(Stored(), u"30");
  // Asked when the page opened and on the choice, then set.
  EXPECT_EQ(FramesSince(0), (std::vector<std::string>{Frame(0x83, 0), Frame(0x83, 0), Frame(0x82, 30)}));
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
  // Selections index the list 1, 5, 15, 30, 60 minutes. A printer answering 15 gives 2. A silent,
  // late or short answer falls back to the stored value, so "30" gives 3 and "5" gives 1. Nothing
  // stored, a stored text that is no number, or an unlisted answer such as 10 gives the first
  // item, 0. A busy queue is not asked and shows the stored value.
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
  // One handle serves every case for resetting the stored value.
  HANDLE desk = Open(u"Desk");
  for (const OpeningCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(devices::WriteUsbPrinterState(spec_.usbInstanceId, *devices::StateFromText(c.printer)));
    // The value is removed first so that one stored by the previous case cannot leak into this
    // one; the delete may fail when nothing is stored.
    DeletePrinterDataW(desk, const_cast<LPWSTR>(u"SleepTime"));
    if (c.stored) {
      std::u16string stored = c.stored;
      // The size is in bytes and counts the terminator: u"60" takes (2 + 1) * 2 = 6.
      SetPrinterDataW(desk, const_cast<LPWSTR>(u"SleepTime"), REG_SZ, reinterpret_cast<LPBYTE>(stored.data()),
                      static_cast<DWORD>((stored.size() + 1) * 2));
    }
    machine::Facts facts = machine::GetFacts();
    facts.administrator = c.administrator;
    facts.elevated = c.elevated;
    // Standard users and administrators without elevation must see the list disabled, as the last
    // two cases expect.
    machine_.SetFacts(facts);
    HANDLE writer = c.busy ? HoldJob() : nullptr;
    // The writes are counted before the sheet opens, so only this case's writes decide `asked`.
    const std::size_t before = Writes().size();
    Show([&](HWND sheet) {
      const auto list = *automation::ReadControl(sheet, kList);
      EXPECT_EQ(list.selection, c.selection);
      EXPECT_EQ(list.enabled, c.enabled);
      EXPECT_TRUE(list.visible);
      // Cancel leaves both the stored value and the printer's setting as they were.
      EXPECT_TRUE(automation::Click(sheet, IDCANCEL));
    });
    // Any write while the sheet was open counts as an ask; the busy case expects none.
    EXPECT_EQ(Writes().size() > before, c.asked);
    // The held job is ended only after the sheet has closed, so the queue stays busy the whole
    // time the page is open.
    if (writer) EndHeldJob(writer);
  }
}


// What a choice and OK do, for printers, queues, ports and users of every kind.
struct ApplyCase {
  const char* what;
  const char* printer;      // state lines
  const char16_t* queue;    // the printer whose sheet is shown
  const char16_t* stored;   // "SleepTime" before, or none
  bool administrator;
  bool busy;                // a job is held open in the queue
  bool unplugged;           // the printer is unplugged before the sheet opens
  bool visible, enabled;    // the list when the page opens
  int selection;
  std::vector<const char16_t*> choices;  // chosen in turn before OK
  int changed, unchanged;   // PSM_CHANGED and PSM_UNCHANGED the choices sent
  std::vector<std::string> sent;  // frames the printer received
  const char16_t* storedAfter;
};

constexpr char16_t kWsdPort[] = u"WSD-9c2e4a10-3b7d-4f0e-8a51-6d2c0e7b9f43";
constexpr char16_t kTcpPort[] = u"IP_192.0.2.44";

// Adds the printers the apply cases need besides the USB queue "Desk": "Found" on a WSD port,
// "Net" on a Standard TCP/IP port, and Desk shared as "DeskShare" and connected.
class DevicePageApplyTest : public DevicePageTest {
 protected:
  void SetUp() override {
    Attach("sleepTime=15\n");
    ASSERT_TRUE(spooler::testing::AddFoundWsdPort(kWsdPort));
    AddStandardTcpPort(kTcpPort);
    AddPrinterOn(u"Found", kWsdPort);
    AddPrinterOn(u"Net", kTcpPort);
    ShareAndConnect(u"Desk", u"DeskShare");
  }

  static void AddStandardTcpPort(std::u16string name) {
    // The leading comma makes OpenPrinterW open the port monitor's Xcv interface instead of a
    // printer, and adding a port needs SERVER_ACCESS_ADMINISTER.
    std::u16string xcv = u",XcvMonitor Standard TCP/IP Port";
    PRINTER_DEFAULTSW admin{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
    HANDLE monitor = nullptr;
    ASSERT_TRUE(OpenPrinterW(xcv.data(), &monitor, &admin));
    PORT_DATA_1 record{};
    // The record starts zeroed and each copy leaves its last character free, so both names stay
    // terminated even when they are too long.
    name.copy(record.sztPortName, std::size(record.sztPortName) - 1);
    std::u16string(u"192.0.2.44").copy(record.sztHostAddress, std::size(record.sztHostAddress) - 1);
    record.dwVersion = 1;
    record.dwProtocol = PROTOCOL_RAWTCP_TYPE;
    record.cbSize = sizeof record;
    record.dwPortNumber = 9100;
    DWORD needed = 0, status = 0;
    // XcvDataW reports the monitor's own result in `status`, apart from the call's return value;
    // both must show success.
    ASSERT_TRUE(XcvDataW(monitor, u"AddPort", reinterpret_cast<PBYTE>(&record), sizeof record, nullptr, 0, &needed, &status));
    EXPECT_EQ(status, 0u);
    ClosePrinter(monitor);
  }

  // Does `act`, answering the busy message when one is expected.
  static void Answered(bool busy, const std::function<void()>& act) {
    // A busy queue answers each act with a message box captioned "Favorites", and the text of the
    // box answered with IDOK must be the busy message.
    if (busy) {
      EXPECT_EQ(automation::testing::AnswerBoxOf(act, u"Favorites", IDOK, kEventTimeout), u"The printer is busy. Try again when its jobs have printed.");
    } else {
      act();
    }
  }
};

TEST_F(DevicePageApplyTest, OkSendsTheChoiceOnlyWhenThePrinterCanTakeIt) {
  const std::string ask = Frame(0x83, 0);
  // Frames count one ask when the page opens and one per choice, then a set on OK. Choosing 30 and
  // then 15 sends three asks and a set of 15; because the second choice undoes the first, changed
  // and unchanged are both 1. A refusing printer still gets the set, but nothing is stored. Busy,
  // unplugged, WSD and TCP/IP cases send nothing, and read-only cases send only the opening ask.
  const ApplyCase cases[] = {
      {"answers", "sleepTime=15\n", u"Desk", u"60", true, false, false, true, true, 2, {u"30 minutes"}, 1, 0,
       {ask, ask, Frame(0x82, 30)}, u"30"},
      {"back to the printer's value", "sleepTime=15\n", u"Desk", u"60", true, false, false, true, true, 2, {u"30 minutes", u"15 minutes"},
       1, 1, {ask, ask, ask, Frame(0x82, 15)}, u"15"},
      {"refuses every command", "sleepTime=15\nreplyStatus=2\n", u"Desk", nullptr, true, false, false, true, true, 0, {u"30 minutes"},
       1, 0, {ask, ask, Frame(0x82, 30)}, nullptr},
      {"busy queue", "sleepTime=15\n", u"Desk", u"5", true, true, false, true, true, 1, {u"60 minutes"}, 1, 0, {}, u"5"},
      {"WSD port", "sleepTime=15\n", u"Found", nullptr, true, false, false, false, false, 0, {}, 0, 0, {}, nullptr},
      {"Standard TCP/IP port", "sleepTime=15\n", u"Net", nullptr, true, false, false, false, false, 0, {}, 0, 0, {}, nullptr},
      {"standard user", "sleepTime=60\n", u"Desk", u"5", false, false, false, true, false, 4, {}, 0, 0, {ask}, u"5"},
      {"another computer's printer", "sleepTime=60\n", u"\\\\srv\\DeskShare", u"5", true, false, false, true, false, 4, {}, 0, 0,
       {ask}, u"5"},
      {"unplugged before opening", "sleepTime=15\n", u"Desk", u"5", true, false, true, true, true, 1, {u"30 minutes"}, 1, 0, {}, u"5"},
  };
  for (const ApplyCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(devices::WriteUsbPrinterState(spec_.usbInstanceId, *devices::StateFromText(c.printer)));
    // The data of a connection's printer is the shared queue's.
    const std::u16string holder = c.queue[0] == u'\\' ? u"Desk" : c.queue;
    DeletePrinterDataW(Open(holder), const_cast<LPWSTR>(u"SleepTime"));
    if (c.stored) {
      std::u16string stored = c.stored;
      SetPrinterDataW(Open(holder), const_cast<LPWSTR>(u"SleepTime"), REG_SZ, reinterpret_cast<LPBYTE>(stored.data()),
                      static_cast<DWORD>((stored.size() + 1) * 2));
    }
    machine::Facts facts = machine::GetFacts();
    // Keeps the machine's own facts so they can be restored before the stored value is read back.
    const machine::Facts administrator = facts;
    // Each case runs either as an elevated administrator or as a standard user.
    facts.administrator = facts.elevated = c.administrator;
    machine_.SetFacts(facts);
    HANDLE writer = c.busy ? HoldJob() : nullptr;
    if (c.unplugged) {
      // Unplugged before the sheet opens, so the page gets no answer and shows the stored value:
      // "5" gives selection 1.
      ASSERT_TRUE(devices::UnplugUsbPrinter(spec_));
    }
    // Counted here so that only frames sent while this case's sheet was open are compared.
    const std::size_t before = Writes().size();
    Show(
        [&](HWND sheet) {
          const auto list = *automation::ReadControl(sheet, kList);
          EXPECT_EQ(list.visible, c.visible);
          EXPECT_EQ(automation::ReadControl(sheet, kSleepLabel)->visible, c.visible);
          EXPECT_EQ(list.enabled, c.enabled);
          EXPECT_EQ(list.selection, c.selection);
          {
            // Scoped to the choices, so the counts hold only the notifications the choices sent.
            SheetChangeCounter counter(sheet);
            for (const char16_t* choice : c.choices)
              Answered(c.busy, [&] { EXPECT_TRUE(automation::ChooseItem(sheet, kList, choice)); });
            ASSERT_TRUE(automation::Settle(sheet, kEventTimeout));
            EXPECT_EQ(counter.changed(), c.changed);
            EXPECT_EQ(counter.unchanged(), c.unchanged);
            // Apply stays enabled only while the changes outnumber the returns to the opening
            // value.
            EXPECT_EQ(automation::ReadControl(sheet, ID_APPLY_NOW)->enabled, c.changed > c.unchanged);
          }
          // OK goes through Answered too, because a busy queue answers it with the same message.
          Answered(c.busy, [&] { EXPECT_TRUE(automation::Click(sheet, IDOK)); });
        },
        c.queue, holder);
    EXPECT_EQ(FramesSince(before), c.sent);
    // Restored before Stored opens `holder`, so the read-back does not run with the case's
    // standard-user facts.
    machine_.SetFacts(administrator);
    EXPECT_EQ(Stored(holder), c.storedAfter ? std::optional<std::u16string>(c.storedAfter) : std::nullopt);
    if (writer) EndHeldJob(writer);
    // Plugged back in so the next case finds the printer on its port.
    if (c.unplugged) {
      ASSERT_TRUE(devices::PlugUsbPrinter(spec_));
    }
  }
}

// Keeps only the help and shell-execute lines of the machine's debug log, in the order they were
// written.
std::vector<std::string> DebugLogLines() {
  std::vector<std::string> lines;
  std::ifstream log(machine::DebugLogPath());
  for (std::string line; std::getline(log, line);)
    if (line.starts_with("HtmlHelp") || line.starts_with("ShellExecute")) lines.push_back(line);
  return lines;
}

// The three requests must be logged in the order made: the web site, then F1, then the Help
// button, each help entry with its own context number.
TEST_F(DevicePageTest, HelpAndTheWebSiteAreAskedForAndNothingStarts) {
  Attach("sleepTime=15\n");
  Show([](HWND sheet) {
    EXPECT_TRUE(automation::Click(sheet, 1255));  // the web site, which also takes the focus
    EXPECT_TRUE(automation::PressKey(sheet, VK_F1));
    EXPECT_TRUE(automation::Click(sheet, IDHELP));
    EXPECT_TRUE(automation::Click(sheet, IDCANCEL));
  });
  const auto lines = DebugLogLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], std::string("ShellExecute open ") + kMakerWebSite);
  EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(HtmlHelp HH_HELP_CONTEXT C:\\.+ 1170)"))) << lines[1];
  EXPECT_TRUE(std::regex_match(lines[2], std::regex(R"(HtmlHelp HH_HELP_CONTEXT C:\\.+ 511)"))) << lines[2];
}

TEST_F(DevicePageTest, SimplifiedChineseShowsItsTexts) {
  // The language is set before Attach so the page loads the Simplified Chinese texts; sleepTime 60
  // selects the last item, index 4.
  SetDriverLanguage(u"Simplified_Chinese");
  Attach("sleepTime=60\n");
  Show([](HWND sheet) {
    const auto list = *automation::ReadControl(sheet, kList);
    ASSERT_EQ(list.items.size(), 5u);
    EXPECT_EQ(list.selection, 4);
    // Every item must contain the searched text, and a failing item is printed as UTF-8.
    for (const auto& item : list.items) EXPECT_NE(item.find(u"分钟"), std::u16string::npos) << text::Utf16ToUtf8(item);
    SavePage(sheet, "device_page_zhcn.png");
    EXPECT_TRUE(automation::Click(sheet, IDCANCEL));
  });
}

}  // namespace
}  // namespace korla::ui::testing
