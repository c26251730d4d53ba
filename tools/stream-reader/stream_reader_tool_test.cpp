// korla-stream-reader run as a person runs it: what it says of a sound stream,
// of a file that is no printer stream, and of its arguments.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tools/testing/tool_process.h"

namespace {

using korla::testing::RunTool;

constexpr char kReader[] = KORLA_BIN_DIR "/korla-stream-reader";
const std::string kCorpus = KORLA_CORPUS_DIR;

bool Has(const std::string& text, const std::string& word) { return text.find(word) != std::string::npos; }

TEST(StreamReaderToolTest, APageIsToldInWordsAndItsItemsOnRequest) {
  const auto plain = RunTool({kReader, kCorpus + "/a6-1200-landscape"});
  EXPECT_EQ(plain.status, 0) << plain.err;
  for (const char* word : {"page 1: A6", "1200 dpi mode", "1 copy", "automatic source", "pages: 2"})
    EXPECT_TRUE(Has(plain.out, word)) << word << " not in: " << plain.out;
  EXPECT_FALSE(Has(plain.out, "ITEM_")) << plain.out;

  const auto items = RunTool({kReader, "--items", kCorpus + "/a6-duplex-collated"});
  EXPECT_EQ(items.status, 0) << items.err;
  for (const char* word : {"duplex pauses: 1", "ITEM_PAPER_CODE 70", "ITEM_COPIES 1"})
    EXPECT_TRUE(Has(items.out, word)) << word << " not in: " << items.out;
}

TEST(StreamReaderToolTest, AFileThatIsNoPrinterStreamIsToldSo) {
  const std::filesystem::path text = std::filesystem::path(::testing::TempDir()) / "stream-reader-notes.txt";
  std::ofstream(text) << "%PDF-1.4 or anything else\n";
  const auto run = RunTool({kReader, text.string()});
  std::filesystem::remove(text);
  EXPECT_EQ(run.status, 1);
  for (const char* word : {"at offset 0", "not a printer stream"}) EXPECT_TRUE(Has(run.err, word)) << word << " not in: " << run.err;
}

TEST(StreamReaderToolTest, HelpAndBadArguments) {
  const auto help = RunTool({kReader, "--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* word : {"usage", "--png", "--items"}) EXPECT_TRUE(Has(help.out, word)) << word;
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* word;
  } cases[] = {
      {{}, 2, "no stream given"},
      {{"--bogus", "x.prn"}, 2, "--bogus"},
      {{"a.prn", "b.prn"}, 2, "only one stream"},
      {{"/nonexistent/job.prn"}, 2, "cannot be opened"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), kReader);
    const auto run = RunTool(args);
    EXPECT_EQ(run.status, c.status) << c.word;
    EXPECT_TRUE(Has(run.err, c.word)) << c.word << " not in: " << run.err;
  }
}

}  // namespace
