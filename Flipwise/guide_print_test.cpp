// A two-sided job from start to end: korla-print through the spooler, GDI and
// the driver's DLLs to a stand-in printer on the raw port, with the guide the
// driver starts from its directory shown beside it and closed by a person.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Flipwise/guide_test_support.h"
#include "driver/stream_format.h"
#include "platform/kernel/text.h"
#include "platform/testing/spawn.h"
#include "platform/user/picture_test_support.h"
#include "tools/machine/install_printer.h"
#include "tools/stream-reader/stream_reader.h"
#include "tools/testing/tool_process.h"

namespace flipwise::testing {
namespace {

namespace automation = korla::automation;

constexpr char kPrinter[] = "KORLA QX-T7730N Series 0000";

// Three pages of 3 x 2 inches; page n has a black half-inch square n - 1 inches from its left.
constexpr char kThreePages[] =
    "%PDF-1.4\n"
    "1 0 obj <</Type/Catalog/Pages 2 0 R>> endobj\n"
    "2 0 obj <</Type/Pages/Kids[3 0 R 5 0 R 7 0 R]/Count 3>> endobj\n"
    "3 0 obj <</Type/Page/Parent 2 0 R/MediaBox[0 0 216 144]/Contents 4 0 R>> endobj\n"
    "4 0 obj <</Length 26>> stream\n0 0 0 rg 0 108 36 36 re f\nendstream endobj\n"
    "5 0 obj <</Type/Page/Parent 2 0 R/MediaBox[0 0 216 144]/Contents 6 0 R>> endobj\n"
    "6 0 obj <</Length 27>> stream\n0 0 0 rg 72 108 36 36 re f\nendstream endobj\n"
    "7 0 obj <</Type/Page/Parent 2 0 R/MediaBox[0 0 216 144]/Contents 8 0 R>> endobj\n"
    "8 0 obj <</Length 28>> stream\n0 0 0 rg 144 108 36 36 re f\nendstream endobj\n"
    "trailer <</Root 1 0 R>>\n%%EOF\n";

// Which page of kThreePages a printed page is, by the inch where its ink starts
// (0 for a blank page). A back printed turned half round shows its square from
// the other side: page 2's at inch 7 of a letter sheet.
std::vector<int> PageNumbers(const korla::stream_reader::StreamContents& contents) {
  std::vector<int> numbers;
  for (const auto& page : contents.pages) {
    const std::uint32_t rowBytes = (page.dotsAcross + 7) / 8;
    std::uint32_t left = UINT32_MAX;
    for (std::uint32_t y = 0; y < page.lines; ++y)
      for (std::uint32_t x = 0; x < rowBytes && x * 8 < left; ++x)
        if (page.bits[static_cast<std::size_t>(y) * rowBytes + x]) left = x * 8;
    numbers.push_back(left == UINT32_MAX ? 0 : static_cast<int>(left / 600) + 1);
  }
  return numbers;
}

// The command line a process of the machine was started with.
std::string CommandLineOf(DWORD processId) {
  std::ifstream in("/proc/" + std::to_string(processId) + "/environ", std::ios::binary);
  const std::string prefix = "KORLA_COMMAND_LINE=";
  for (std::string entry; std::getline(in, entry, '\0');)
    if (entry.starts_with(prefix)) return entry.substr(prefix.size());
  return {};
}

// Whether the guide's picture control shows what it shows in the expected
// picture `name` of the English guide: the same template and frames, so the
// same pixels there whatever the texts.
::testing::AssertionResult ShowsFrameOf(HWND guide, const std::filesystem::path& folder, const std::string& name) {
  using korla::user::testing::ReadPicture;
  const auto control = automation::ReadControl(guide, 1001);
  if (!control || !automation::SavePicture(guide, folder / name)) return ::testing::AssertionFailure() << "no picture";
  const auto actual = ReadPicture(folder / name), expected = ReadPicture(std::filesystem::path(USER_TESTDATA) / name);
  if (actual.width != expected.width || actual.height != expected.height)
    return ::testing::AssertionFailure() << "the guide's size differs from " << name;
  for (LONG y = control->rect.top; y < control->rect.bottom; ++y)
    for (LONG x = control->rect.left; x < control->rect.right; ++x)
      if (actual.At(x, y) != expected.At(x, y))
        return ::testing::AssertionFailure() << "compare the picture control of " << folder / name << " with " << name;
  return ::testing::AssertionSuccess();
}

class GuidePrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(machine_.root() / "three-pages.pdf", std::ios::binary) << kThreePages;
    const std::string listening = port_.ReadLineStartingWith("listening on 127.0.0.1:");
    ASSERT_FALSE(listening.empty());
    const auto portNumber = static_cast<std::uint16_t>(std::stoi(listening.substr(listening.rfind(':') + 1)));
    ASSERT_NO_THROW(korla::tools::InstallPrinter(
        {korla::text::Utf8ToUtf16(kPrinter), u"127.0.0.1", portNumber, KORLA_BIN_DIR}));
  }

  // Prints the document with korla-print and waits until it has ended; its exit code.
  int Print(std::vector<std::string> options) {
    options.insert(options.begin(), {KORLA_BIN_DIR "/korla-print", "--printer", kPrinter});
    options.push_back((machine_.root() / "three-pages.pdf").string());
    return korla::testing::Wait(korla::testing::Spawn(options));
  }

  // The next job the stand-in printer received, read back.
  korla::stream_reader::StreamContents NextJob() {
    const std::string job = port_.ReadLineStartingWith("job ");
    std::ifstream in(job.substr(4, job.find(' ', 4) - 4), std::ios::binary);
    return korla::stream_reader::ReadStream(std::vector<std::uint8_t>{std::istreambuf_iterator<char>(in), {}});
  }

  korla::testing::TempMachine machine_;
  korla::testing::RunningTool port_{
      {KORLA_BIN_DIR "/korla-raw-port", "--out", (machine_.root() / "jobs").string(), "--port", "0"}};
};

TEST_F(GuidePrintTest, ADuplexJobShowsTheGuideUntilAPersonClosesIt) {
  machine_.SetFacts(FramesOnPostedTicks());
  SetLanguage(u"Simplified_Chinese");
  const int printer = korla::testing::Spawn({KORLA_BIN_DIR "/korla-print", "--printer", kPrinter, "--duplex", "long",
                                             (machine_.root() / "three-pages.pdf").string()});
  HWND guide = WaitForGuide();
  ASSERT_NE(guide, nullptr);
  const auto guides = GuideWindows();
  ASSERT_EQ(guides.size(), 1u);
  const DWORD guideProcess = guides[0].processId;
  EXPECT_EQ(CommandLineOf(guideProcess),
            "\"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\Flipwise.exe\" KORLA QX-T7730N Series");
  EXPECT_EQ(reinterpret_cast<UINT_PTR>(GetPropW(guide, u"Duplex")), 100u);

  // The job ends while the guide shows.
  EXPECT_EQ(korla::testing::Wait(printer), 0);
  const auto job = NextJob();
  EXPECT_EQ(job.duplexPauses, 1);
  // The fronts 1 and 3, then the backs in reverse order: page 3's blank one and page 2.
  constexpr int kPage2Turned = 7;
  EXPECT_EQ(PageNumbers(job), (std::vector<int>{1, 3, 0, kPage2Turned}));
  EXPECT_TRUE(automation::ListWindows().size() && GuideWindows().size() == 1 && GuideWindows()[0].visible);

  EXPECT_EQ(guides[0].text, u"双面打印指南");
  EXPECT_EQ(automation::ReadControl(guide, 1004)->text, u"手动双面打印");
  EXPECT_EQ(automation::ReadControl(guide, 1000)->text, u"关闭");
  EXPECT_TRUE(automation::ReadControl(guide, 1005)->text.starts_with(u"正在打印文档的正面。"));

  // One frame a tick; each picture repaints the guide, which starts the frames over.
  ASSERT_TRUE(RestartFrames(guide, machine_.root()));
  ASSERT_TRUE(AdvanceFrames(guide, 1));
  EXPECT_TRUE(ShowsFrameOf(guide, machine_.root(), "english-frame2.png"));
  ASSERT_TRUE(AdvanceFrames(guide, 2));
  EXPECT_TRUE(ShowsFrameOf(guide, machine_.root(), "english-frame3.png"));
  ASSERT_TRUE(AdvanceFrames(guide, 3));
  EXPECT_TRUE(ShowsFrameOf(guide, machine_.root(), "english-frame1.png"));

  ASSERT_TRUE(automation::Click(guide, 1000));
  EXPECT_TRUE(WaitForProcessEnd(guideProcess));
  EXPECT_TRUE(GuideWindows().empty());
}

TEST_F(GuidePrintTest, AOneSidedJobStartsNothingAndASecondDuplexJobRaisesTheGuide) {
  ASSERT_EQ(Print({"--duplex", "long"}), 0);
  HWND guide = WaitForGuide();
  ASSERT_NE(guide, nullptr);
  const std::vector<DWORD> first = GuideProcesses();
  ASSERT_EQ(first.size(), 1u);
  ShowWindow(guide, SW_MINIMIZE);
  ASSERT_TRUE(automation::WaitFor([&] { return IsIconic(guide); }));

  ASSERT_EQ(Print({}), 0);
  EXPECT_EQ(NextJob().duplexPauses, 1);
  EXPECT_EQ(NextJob().duplexPauses, 0);
  // A guide a job starts is in the machine's process list before the job ends.
  EXPECT_EQ(GuideProcesses(), first);
  EXPECT_TRUE(IsIconic(guide));

  ASSERT_EQ(Print({"--duplex", "short"}), 0);
  EXPECT_TRUE(automation::WaitFor([&] { return !IsIconic(guide); }));
  EXPECT_TRUE(automation::WaitFor([&] { return GuideProcesses() == first; }));
  EXPECT_EQ(GuideWindows().size(), 1u);

  ASSERT_TRUE(automation::Click(guide, 1000));
  EXPECT_TRUE(WaitForProcessEnd(first[0]));
}

}  // namespace
}  // namespace flipwise::testing
