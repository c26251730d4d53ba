#include "platform/shell/shell_execute.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/kernel/clock.h"
#include "platform/kernel/test_child.h"
#include "platform/testing/temp_machine.h"

using namespace korla;
using namespace korla::testing;

namespace {

constexpr char16_t kGuide[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\Flipwise.exe";

class ShellExecuteTest : public MachineTest {
 protected:
  void SetUp() override { ASSERT_TRUE(kernel::InstallProgram(kTestChild, kGuide)); }

  std::string DebugLog() {
    std::ifstream in(machine::DebugLogPath());
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }

  // The note the started child leaves, once it is there.
  std::string WaitForNote() {
    const auto note = machine_.Host(kNoteFile);
    for (int i = 0; i < 30000 && !std::filesystem::exists(note); ++i) clock::SleepMs(1);
    std::ifstream in(note);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
};

INT_PTR Value(HINSTANCE result) { return reinterpret_cast<INT_PTR>(result); }

TEST_F(ShellExecuteTest, ProgramInsideTheMachineGetsTheParameterTextAsItIs) {
  EXPECT_GT(Value(ShellExecuteW(nullptr, nullptr, kGuide, u"note KORLA QX-T7730N Series  \"x\" ", nullptr, 1)), 32);
  EXPECT_EQ(WaitForNote(), "\"" + text::Utf16ToUtf8(kGuide) + "\" note KORLA QX-T7730N Series  \"x\" \n1");
}

TEST_F(ShellExecuteTest, AddressesAndDocumentsAreRecordedAndNothingRuns) {
  std::ofstream(machine_.Host(u"C:\\Users\\Public\\Documents\\guide.pdf")) << "%PDF";
  DWORD before[1024], after[1024], beforeBytes = 0, afterBytes = 0;
  EnumProcesses(before, sizeof before, &beforeBytes);
  EXPECT_GT(Value(ShellExecuteW(nullptr, u"open", u"http://www.korla.example/support", nullptr, nullptr, 1)), 32);
  EXPECT_GT(Value(ShellExecuteA(nullptr, "open", "www.korla.example", nullptr, nullptr, 1)), 32);
  EXPECT_GT(Value(ShellExecuteW(nullptr, u"OPEN", u"guide.pdf", nullptr, u"C:\\Users\\Public\\Documents", 3)), 32);
  EnumProcesses(after, sizeof after, &afterBytes);
  EXPECT_EQ(std::vector<DWORD>(before, before + beforeBytes / 4), std::vector<DWORD>(after, after + afterBytes / 4));
  const std::string log = DebugLog();
  EXPECT_NE(log.find("ShellExecute open http://www.korla.example/support\n"), std::string::npos) << log;
  EXPECT_NE(log.find("ShellExecute open www.korla.example\n"), std::string::npos) << log;
  EXPECT_NE(log.find("ShellExecute open C:\\Users\\Public\\Documents\\guide.pdf\n"), std::string::npos) << log;
}

TEST_F(ShellExecuteTest, FailuresGiveTheWindowsValues) {
  std::ofstream(machine_.Host(u"C:\\Users\\Public\\Documents\\fake.exe")) << "MZ";
  struct Case {
    const char16_t* verb;
    const char16_t* file;
    INT_PTR result;
  } cases[] = {
      {nullptr, u"C:\\Users\\Public\\Documents\\missing.exe", SE_ERR_FNF},
      {nullptr, u"C:\\Nowhere\\missing.exe", SE_ERR_PNF},
      {nullptr, u"C:\\Users\\Public\\Documents\\fake.exe", ERROR_BAD_FORMAT},
      {u"print", kGuide, SE_ERR_NOASSOC},
      {nullptr, u"", SE_ERR_FNF},
  };
  for (const auto& c : cases) EXPECT_EQ(Value(ShellExecuteW(nullptr, c.verb, c.file, nullptr, nullptr, 1)), c.result) << text::Utf16ToUtf8(c.file);
}

}  // namespace
