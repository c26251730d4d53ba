/*
 * Drives the decoder with byte streams built by the status source tool, through a fake pipe and
 * fake events. The tests check what is posted, what the data file holds and what the record keeps.
 * A second fixture writes the real data file on a temporary machine.
 */
#include "SM/Wardlet/status_pipe_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "SM/Wardlet/status_globals.h"
#include "SM/Wardlet/thread_query_status.h"
#include "SM/common/data_file.h"
#include "platform/kernel/text.h"
#include "platform/testing/temp_machine.h"
#include "tools/status-source/status_source.h"

namespace {

using korla::wardlet::PrinterStatusRecord;
using korla::wardlet::StatusPipeDecoder;
using Bytes = std::vector<std::uint8_t>;
namespace source = korla::status_source;

// One posted event, copied at post time because the record keeps changing.
struct Posted {
  std::u16string printer;
  std::u16string port;
  int status;
  int valueCode;
  LPARAM mayOpen;
};

// The data file as a map, the window as a list of what was posted.
class RecordingEvents : public korla::wardlet::StatusEvents {
 public:
  std::map<std::u16string, std::map<std::u16string, std::u16string>> file;
  std::vector<Posted> posted;
  int exits = 0;
  std::u16string current;

  UINT ReadValue(LPCWSTR section, LPCWSTR key) override {
    const std::u16string& value = file[section][key];
    // Absent and empty both read as 0, as the interface requires; operator[] adds an empty entry
    // for each key read.
    return value.empty() ? 0 : static_cast<UINT>(std::stoul(korla_narrow(value)));
  }
  void WriteValue(LPCWSTR section, LPCWSTR key, LPCWSTR value) override { file[section][key] = value; }
  void PrinterNamed(LPCWSTR name) override { current = name; }
  void PostStatus(const PrinterStatusRecord& record, LPARAM mayOpen) override {
    posted.push_back({record.szPrinterName, record.szPortName, record.byStatus, record.byValueCode, mayOpen});
  }
  void PostExit() override { ++exits; }
  void Trace(LPCWSTR) override {}

 private:
  // Each UTF-16 unit is narrowed by truncation, which is enough for the decimal digits stored
  // here.
  static std::string korla_narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }
};

// A pipe holding the given bytes that hands out at most `chunk` per read and
// remembers the largest read it was asked for.
class Pipe {
 public:
  explicit Pipe(Bytes bytes, std::size_t chunk = 1 << 20) : bytes_(std::move(bytes)), chunk_(chunk) {}
  korla::wardlet::PipeRead Reader() {
    return [this](void* buffer, DWORD size, DWORD* read) {
      largestRequest = std::max<std::size_t>(largestRequest, size);
      // A read is short of the request when the chunk or the remaining bytes are smaller, and
      // ReadExact must complete it.
      const std::size_t n = std::min({static_cast<std::size_t>(size), chunk_, bytes_.size() - offset_});
      // At the end of the bytes the read fails, which the decoder reports as kEnded.
      if (n == 0) return false;
      std::memcpy(buffer, bytes_.data() + offset_, n);
      offset_ += n;
      *read = static_cast<DWORD>(n);
      return true;
    };
  }
  std::size_t largestRequest = 0;

 private:
  Bytes bytes_;
  std::size_t chunk_;
  std::size_t offset_ = 0;
};

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Bytes Toner(std::uint32_t level) { return source::ValueMessage(4, level); }
Bytes Code(std::uint32_t code) { return source::ValueMessage(3, code); }
Bytes Printer(std::u16string_view name) { return source::NameMessage(8, name); }

class Decoder : public ::testing::Test {
 protected:
  // The pause flag is global and would otherwise carry from one test into the next.
  void SetUp() override { korla::wardlet::g_bStatusPaused = FALSE; }
  // Decodes the whole stream; the outcome of the last message.
  StatusPipeDecoder::Outcome Run(Pipe& pipe) {
    StatusPipeDecoder decoder(pipe.Reader(), events);
    StatusPipeDecoder::Outcome outcome;
    // Every stream here ends either with the quit message or by running out of bytes.
    while ((outcome = decoder.ReadMessage()) == StatusPipeDecoder::Outcome::kNext) {
    }
    record = decoder.record();
    return outcome;
  }
  StatusPipeDecoder::Outcome Run(Bytes bytes) {
    Pipe pipe(std::move(bytes));
    return Run(pipe);
  }
  std::u16string Value(std::u16string section, std::u16string key) { return events.file[section][key]; }
  RecordingEvents events;
  PrinterStatusRecord record{};
};

TEST_F(Decoder, TonerLevelsWriteTheChangeAndTheLevel) {
  struct Step {
    std::uint32_t level;
    std::u16string change, remain;
  };
  // Each step decodes all levels so far into an empty file. A level of 101 is ignored and leaves
  // the previous step's values; 7 after 0 writes 1 and 7.
  const Step steps[] = {{50, u"1", u"50"}, {50, u"0", u"50"}, {0, u"1", u"0"},
                        {0, u"1", u"0"},   {101, u"1", u"0"}, {7, u"1", u"7"}};
  Bytes stream = Printer(u"P1");
  for (const Step& step : steps) {
    stream = Join({stream, Toner(step.level)});
    events = {};
    Run(stream);
    SCOPED_TRACE(step.level);
    EXPECT_EQ(Value(u"P1", u"TonerStatusChange"), step.change);
    EXPECT_EQ(Value(u"P1", u"TonerRemain"), step.remain);
  }
}

TEST_F(Decoder, StatusCodesPostTheirClassDetailAndWhetherThePopUpMayOpen) {
  struct Case {
    std::uint32_t code;
    bool tonerLow;
    int status, valueCode;
    LPARAM mayOpen;
  };
  const Case cases[] = {
      {40021, false, 2, 1, 1},    {50209, false, 1, 9, 1},     {42002, true, 16, 4, 1},
      {10001, false, 128, 132, 0}, {10001, true, 128, 132, 1}, {30120, false, 128, 132, 1},
      {10003, false, 0, 0, 1},    {50103, true, 0, 0, 1},      {0xFFFFFFFF, false, 0, 0, 1},
  };
  // 10001 is a toner-class code, so without TonerLow its mayOpen is 0, while 30120 writes TonerLow
  // itself. Unmapped codes in a fresh decoder post 0, 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    events = {};
    // TonerLow is preset in the file, as an earlier toner-low code would leave it.
    if (c.tonerLow) events.file[u"P1"][u"TonerLow"] = u"1";
    Run(Join({Printer(u"P1"), source::NameMessage(1, u"USB001"), Code(c.code)}));
    ASSERT_EQ(events.posted.size(), 1u);
    EXPECT_EQ(events.posted[0].printer, u"P1");
    EXPECT_EQ(events.posted[0].port, u"USB001");
    EXPECT_EQ(events.posted[0].status, c.status);
    EXPECT_EQ(events.posted[0].valueCode, c.valueCode);
    EXPECT_EQ(events.posted[0].mayOpen, c.mayOpen);
  }
}

TEST_F(Decoder, AnUnmappedCodeRepeatsThePreviousStatus) {
  // 99999 is unmapped, so the second event repeats 41004's class 8 and detail 1.
  Run(Join({Printer(u"P1"), Code(41004), Code(99999)}));
  ASSERT_EQ(events.posted.size(), 2u);
  EXPECT_EQ(events.posted[1].status, 8);
  EXPECT_EQ(events.posted[1].valueCode, 1);
}

TEST_F(Decoder, WhilePausedNothingIsPostedButTonerLowIsStillRecorded) {
  const Bytes pause = source::Message(2, 1), resume = source::Message(2, 0);
  // Three codes arrive while paused, and only 30120 leaves a trace: TonerLow and Status 128. After
  // resume, toner-class 10001 may open because of that TonerLow.
  Run(Join({Printer(u"P1"), pause, Code(40600), Code(30120), Code(50101), resume, Code(10001)}));
  EXPECT_EQ(Value(u"P1", u"TonerLow"), u"1");
  EXPECT_EQ(Value(u"P1", u"Status"), u"128");
  ASSERT_EQ(events.posted.size(), 1u);
  EXPECT_EQ(events.posted[0].status, 128);
  EXPECT_EQ(events.posted[0].mayOpen, 1);  // TonerLow reads 1 now
}

TEST_F(Decoder, ACodeBeforeAnyNameUsesTheEmptySection) {
  // With no printer name yet the record's name is empty, so the empty string serves as the
  // section.
  Run(Code(30120));
  EXPECT_EQ(Value(u"", u"TonerLow"), u"1");
  ASSERT_EQ(events.posted.size(), 1u);
  EXPECT_EQ(events.posted[0].printer, u"");
}

TEST_F(Decoder, NamesAreAlwaysTerminatedAndBounded) {
  // An empty payload changes nothing; a shorter name leaves nothing of the
  // longer one behind; an unterminated 600-byte name is cut to the field.
  Bytes unterminated;
  for (int i = 0; i < 300; ++i) unterminated.insert(unterminated.end(), {'N', 0});
  // The middle message is a printer name with no payload and changes nothing; P2 then replaces the
  // longer name completely.
  Run(Join({Printer(u"LongPrinterName"), source::Message(0, 8), Printer(u"P2")}));
  EXPECT_EQ(std::u16string(record.szPrinterName), u"P2");
  EXPECT_EQ(events.current, u"P2");
  // A fresh decoder gets 600 bytes of 'N' with no zero and keeps only the 256 characters the
  // stored payload holds; the name is still taken.
  Run(Join({source::Message(0, 8, unterminated), Code(40021)}));
  EXPECT_EQ(std::u16string(record.szPrinterName), std::u16string(256, u'N'));
  EXPECT_EQ(events.current.size(), 256u);
}

TEST_F(Decoder, AnOverLongPayloadIsDroppedInBoundedPiecesAndTheStreamStaysInStep) {
  Bytes big(100000, 0xAB);
  Bytes oversize = source::Message(0, 5, big);
  Pipe pipe(Join({oversize, source::Message(0, 6, Bytes(513, 1)), Printer(u"P1"), Code(40021)}), 700);
  Run(pipe);
  // No request exceeds 512 bytes although the pipe would serve 700, and the printer and code after
  // the dropped payloads decode normally.
  EXPECT_LE(pipe.largestRequest, 512u);
  ASSERT_EQ(events.posted.size(), 1u);
  EXPECT_EQ(events.posted[0].printer, u"P1");
}

TEST_F(Decoder, AHugeDeclaredLengthEndsTheStreamWithoutActing) {
  Bytes header = source::Message(2, 3, Bytes{0x55, 0x9C, 0, 0});
  header[12] = header[13] = header[14] = header[15] = 0xFF;  // dataLen 4 GiB - 1, only 4 bytes follow
  Pipe pipe(header);
  // The payload read fails when the pipe runs out, and the message is not acted on.
  EXPECT_EQ(Run(pipe), StatusPipeDecoder::Outcome::kEnded);
  // Even a length near 4 GiB asks for no more than 512 bytes per read.
  EXPECT_LE(pipe.largestRequest, 512u);
  EXPECT_TRUE(events.posted.empty());
}

TEST_F(Decoder, ShortReadsAreCompletedAndATruncatedHeaderIsNotActedOn) {
  // One byte per read decodes as one message per read would.
  Pipe trickle(Join({Printer(u"P1"), Toner(50), Code(40021)}), 1);
  Run(trickle);
  ASSERT_EQ(events.posted.size(), 1u);
  EXPECT_EQ(Value(u"P1", u"TonerRemain"), u"50");

  events = {};
  Bytes cut = Code(40021);
  // Cut inside the message at 10 and at 18 bytes, neither message is posted.
  cut.resize(10);
  EXPECT_EQ(Run(cut), StatusPipeDecoder::Outcome::kEnded);
  Bytes cutPayload = Code(40021);
  cutPayload.resize(18);
  EXPECT_EQ(Run(cutPayload), StatusPipeDecoder::Outcome::kEnded);
  EXPECT_TRUE(events.posted.empty());
}

TEST_F(Decoder, KindsWithoutPayloadConsumeOnlyTheirHeader) {
  // The 8 "payload" bytes of these kinds are the start of the next header.
  Bytes next = Code(40021);
  // The 8 bytes sent as payload begin a status code message, so the code posts only if these kinds
  // skip nothing past their header.
  const Bytes prefix(next.begin(), next.begin() + 8);
  const Bytes rest(next.begin() + 8, next.end());
  Bytes stream = Join({source::Message(1, 3, prefix), rest});
  Run(stream);
  ASSERT_EQ(events.posted.size(), 1u);
  EXPECT_EQ(events.posted[0].status, 2);
  events = {};
  // The same holds for a status-source kind without payload.
  Run(Join({source::Message(2, 2, prefix), rest}));
  EXPECT_EQ(events.posted.size(), 1u);
}

TEST_F(Decoder, ARefusedNameIsNotPostedAndItsStatusesAreDroppedUntilANameIsTaken) {
  using namespace std::string_literals;
  // P1's port holds a line break and is refused. The name with a line break and brackets is
  // refused too, so toner 5 and the next code drop. P3 is then taken, and the last port has text
  // behind its zero.
  Run(Join({Printer(u"P1"), source::NameMessage(1, u"USB001\r\nX"), Code(40021), Printer(u"P1\n[P2]"), Toner(5),
            Code(40021), Printer(u"P3"), source::NameMessage(1, u"USB002"), Code(40021),
            source::NameMessage(1, u"USB001\0X"s), Code(40021)}));
  EXPECT_EQ(events.current, u"P3");
  ASSERT_EQ(events.posted.size(), 3u);
  EXPECT_EQ(events.posted[0].printer, u"P1");
  EXPECT_EQ(events.posted[0].port, u"") << "a port name holding a line break is refused";
  EXPECT_EQ(events.posted[1].printer, u"P3");
  EXPECT_EQ(events.posted[1].port, u"USB002");
  EXPECT_EQ(events.posted[2].port, u"") << "a port name with text behind its zero is refused";
  for (const auto& [section, keys] : events.file) EXPECT_FALSE(keys.contains(u"TonerRemain")) << "toner 5 is dropped";
}

TEST_F(Decoder, QuitAsksTheWindowToExitAndStopsReading) {
  // The code after quit is never read.
  EXPECT_EQ(Run(Join({Printer(u"P1"), source::Message(0, 4), Code(40021)})), StatusPipeDecoder::Outcome::kQuit);
  EXPECT_EQ(events.exits, 1);
  EXPECT_TRUE(events.posted.empty());
}

// The decoder writing the monitor's real Wardlet.dat in a temporary machine.
class DecoderWritingTheDataFile : public korla::testing::MachineTest {
 protected:
  // The monitor's events, but the status posts are only counted.
  class FileEvents : public korla::wardlet::MonitorStatusEvents {
   public:
    // Everything but PostStatus is the monitor's own event handling, so writes reach the real
    // file.
    FileEvents() : MonitorStatusEvents(nullptr) {}
    void PostStatus(const PrinterStatusRecord&, LPARAM) override { ++posted; }
    int posted = 0;
  };

  void SetUp() override {
    korla::wardlet::g_bStatusPaused = FALSE;
    // The global path is where the monitor's events write, so it is set before any decoding.
    ASSERT_TRUE(korla::sm::BuildDataFilePath(korla::wardlet::g_szDataFile, true));
  }
  void Run(const Bytes& bytes) {
    Pipe pipe(bytes);
    StatusPipeDecoder decoder(pipe.Reader(), events);
    while (decoder.ReadMessage() == StatusPipeDecoder::Outcome::kNext) {
    }
  }
  std::string FileBytes() {
    std::ifstream in(machine_.Host(korla::wardlet::g_szDataFile), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::vector<std::u16string> SectionNames() {
    WCHAR list[4096] = {};
    // A null section and key list every section name, each zero-terminated, with an extra zero
    // after the last.
    GetPrivateProfileStringW(nullptr, nullptr, u"", list, 4096, korla::wardlet::g_szDataFile);
    std::vector<std::u16string> names;
    for (LPCWSTR name = list; *name; name += std::u16string_view(name).size() + 1) names.emplace_back(name);
    return names;
  }
  // Two printers' sections, as the monitor writes them.
  void WriteTwoPrinters() {
    ASSERT_TRUE(DeleteFileW(korla::wardlet::g_szDataFile) || GetLastError() == ERROR_FILE_NOT_FOUND);
    // P1 and P2 each get toner and status values, so both sections exist in that order.
    Run(Join({Printer(u"P1"), Toner(40), Code(30120), Printer(u"P2"), Toner(70), Code(40021)}));
    ASSERT_EQ(SectionNames(), (std::vector<std::u16string>{u"P1", u"P2"}));
  }
  FileEvents events;
};

TEST_F(DecoderWritingTheDataFile, AHostilePrinterNameIsRefusedAndEveryOtherSectionStaysAsItWas) {
  using namespace std::string_literals;
  // Each would, taken as it came, write into P2's section or add one.
  const std::u16string names[] = {
      u"X]\r\n[P2"s, u"X\n[P2]\nTonerRemain=1\n[Y"s, u"P2]X"s, u"]"s, u"P2\0X"s, u"P2\0\0\0X"s,
      u" P2"s,        u"P2\t"s,                        u""s,     u"\n"s, u"X\r\n"s,
  };
  // Each name, taken as sent, would break out of its section or alias P2, through a ']', a line
  // break, text behind a zero, a blank at an end, or emptiness.
  for (const std::u16string& name : names) {
    SCOPED_TRACE(korla::text::Utf16ToUtf8(name));
    WriteTwoPrinters();
    const std::string before = FileBytes();
    events.posted = 0;
    // P2 is current first; after the hostile name come toner levels and codes that must all be
    // dropped.
    Run(Join({Printer(u"P2"), Printer(name), Toner(5), Code(30120), Code(40021), Toner(6)}));
    // Not a byte of the file may change.
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(events.posted, 0);
    WCHAR current[korla::wardlet::kPrinterNameChars];
    korla::wardlet::GetCurrentPrinter(current);
    EXPECT_EQ(std::u16string(current), u"P2") << "the printer the monitor clears at its exit";
  }
}

TEST_F(DecoderWritingTheDataFile, BracketsEqualsAndOtherTextNameSectionsThatReadBackAsThemselves) {
  // Names with '[', '=', ';', inner spaces or non-ASCII letters are accepted: none has ']', a
  // control character or a blank at either end.
  const std::u16string names[] = {u"[P2", u"Office [2F", u"P2=", u"=P2", u";P2", u"P2 (Copy 1)", u"Drucker B\u00FCro"};
  for (const std::u16string& name : names) {
    SCOPED_TRACE(korla::text::Utf16ToUtf8(name));
    WriteTwoPrinters();
    const std::string before = FileBytes();
    Run(Join({Printer(name), Toner(33), Code(40021)}));
    // The new section reads back under the same name with the written level.
    EXPECT_EQ(GetPrivateProfileIntW(name.c_str(), u"TonerRemain", 0, korla::wardlet::g_szDataFile), 33u);
    EXPECT_EQ(SectionNames(), (std::vector<std::u16string>{u"P1", u"P2", name}));
    // The new section is appended, so the earlier bytes stay a prefix of the file.
    EXPECT_EQ(FileBytes().substr(0, before.size()), before);
  }
}

}  // namespace
