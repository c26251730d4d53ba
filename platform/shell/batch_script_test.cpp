#include "platform/shell/batch_script.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/kernel/text.h"

using namespace korla;
using namespace korla::shell;

namespace {

// Files held in memory; a name in `locked` refuses that many deletions first,
// as the file of a program that is still running does.
struct Files {
  std::set<std::u16string> present;
  std::map<std::u16string, int> locked;
  std::vector<std::u16string> deletions;
  std::u16string batch = u"C:\\Temp\\DelSelf.bat";
  int yields = 0;

  BatchActions Actions() {
    return {.exists = [this](const std::u16string& name) { return present.contains(name); },
            .remove =
                [this](const std::u16string& name) {
                  deletions.push_back(name);
                  if (locked[name] > 0) --locked[name];
                  else present.erase(name);
                },
            .batchGone = [this] { return !present.contains(batch); },
            .yield = [this] { ++yields; }};
  }
};

BatchEnd RunText(std::u16string_view text, Files& files) {
  const auto lines = ParseBatch(text);
  EXPECT_TRUE(lines);
  return lines ? RunBatch(*lines, files.Actions(), 10000) : BatchEnd::kStepLimit;
}

TEST(BatchScriptTest, SelfDeletionLoopsUntilTheProgramLetsGoThenRemovesItself) {
  Files files;
  const std::u16string program = u"C:\\Windows\\System32\\KORLA Series\\Uninstall\\setup.exe";
  files.present = {program, files.batch, u"C:\\other.txt"};
  files.locked[program] = 3;
  const std::u16string text = u":pepeat \n del \"" + program + u"\" \n if exist \"" + program + u"\" goto pepeat \n del \"" + files.batch + u"\"";
  EXPECT_EQ(RunText(text, files), BatchEnd::kDone);
  EXPECT_EQ(files.present, std::set<std::u16string>{u"C:\\other.txt"});
  EXPECT_EQ(files.yields, 3);
  EXPECT_EQ(files.deletions.size(), 5u);
  EXPECT_EQ(files.deletions.back(), files.batch);
}

TEST(BatchScriptTest, LinesAreReadAsCmdReadsThem) {
  struct Case {
    const char16_t* text;
    std::vector<std::u16string> deletions;
    BatchEnd end;
  } cases[] = {
      // Case, blanks, '@', CR LF, erase and switches; quotes keep blanks in one name, and unquoted names are several.
      {u"  @DEL /Q \"a b.txt\" c.txt\r\n\tErase d.txt\r\n", {u"a b.txt", u"c.txt", u"d.txt"}, BatchEnd::kDone},
      // goto skips lines, finds labels in any case and from the top; goto :eof ends.
      {u"goto :Skip\ndel a\n:SKIP extra words\ndel b\ngoto :eof\ndel c", {u"b"}, BatchEnd::kDone},
      {u"if exist present goto x\ndel a\n:x\nif not exist absent del b\nif exist absent del c\nif not exist present del d", {u"b"},
       BatchEnd::kDone},
      // rem, unknown commands and lines with operators run nothing; the lines after them still run.
      {u"rem del a\necho del b\ndel c & del d\ndel (e)\nif exist present del f | x\ndel g", {u"g"}, BatchEnd::kDone},
      {u"del a\ngoto nowhere\ndel b", {u"a"}, BatchEnd::kLabelMissing},
      {u":top\ngoto top", {}, BatchEnd::kStepLimit},
  };
  for (const auto& c : cases) {
    Files files;
    files.present = {u"present", files.batch};
    EXPECT_EQ(RunText(c.text, files), c.end) << text::Utf16ToUtf8(c.text);
    EXPECT_EQ(files.deletions, c.deletions) << text::Utf16ToUtf8(c.text);
  }
}

TEST(BatchScriptTest, ABatchThatDeletesItselfEndsThere) {
  Files files;
  files.present = {files.batch, u"later"};
  EXPECT_EQ(RunText(u"del \"C:\\Temp\\DelSelf.bat\"\ndel later", files), BatchEnd::kBatchGone);
  EXPECT_TRUE(files.present.contains(u"later"));
}

TEST(BatchScriptTest, OverlongLinesAreRefused) {
  EXPECT_TRUE(ParseBatch(u"del " + std::u16string(kMaxBatchLine - 4, u'a')));
  EXPECT_FALSE(ParseBatch(u"del a\ndel " + std::u16string(kMaxBatchLine - 3, u'a')));
}

}  // namespace
