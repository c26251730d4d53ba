// korla-stream-reader run as a person runs it: what it says of a sound stream,
// of a file that is no printer stream, and of its arguments.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "driver/stream_writer.h"
#include "driver/testing/capture_sink.h"
#include "tools/testing/tool_process.h"

extern char** environ;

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

// A job of `pages` Letter-size pages (4 MB each once decoded), written by the
// driver's stream writer: one mostly white page with a black band, repeated.
std::vector<std::uint8_t> LetterJob(int pages) {
  korla::render::PageParameters page;
  page.paperCode = 1;
  page.pixelsPerLine = 4992;
  page.lines = 6496;
  page.paperWidth = 5100;
  page.paperLength = 6600;
  std::vector<std::uint8_t> bits(page.pixelsPerLine / 8 * page.lines, 0);
  std::fill(bits.begin() + bits.size() / 2, bits.begin() + bits.size() / 2 + 64 * page.pixelsPerLine / 8, 0xFF);
  korla::render::testing::CaptureSink header, onePage, end;
  EXPECT_TRUE(korla::render::WriteJobHeader(header));
  EXPECT_TRUE(korla::render::WritePageHeader(onePage, page));
  EXPECT_TRUE(korla::render::WritePageImage(onePage, {page.pixelsPerLine, page.lines, bits}));
  EXPECT_TRUE(korla::render::WritePageTrailer(onePage));
  EXPECT_TRUE(korla::render::WriteJobEnd(end));
  std::vector<std::uint8_t> job = header.Stream();
  const std::vector<std::uint8_t> pageBytes = onePage.Stream();
  for (int i = 0; i < pages; ++i) job.insert(job.end(), pageBytes.begin(), pageBytes.end());
  const std::vector<std::uint8_t> endBytes = end.Stream();
  job.insert(job.end(), endBytes.begin(), endBytes.end());
  return job;
}

// The reader's peak resident memory in kilobytes for a job of `pages` such
// pages, or -1 when it did not read the job soundly. A sanitized reader hands
// freed memory back at once rather than holding it in quarantine.
long PeakKilobytesReading(int pages) {
  const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) / ("stream-reader-letter-" + std::to_string(pages) + ".prn");
  const std::vector<std::uint8_t> job = LetterJob(pages);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(job.data()), static_cast<std::streamsize>(job.size()));
  const char* asan = std::getenv("ASAN_OPTIONS");
  std::string asanOptions = std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") + "quarantine_size_mb=0";
  std::vector<char*> env;
  for (char** e = environ; *e; ++e)
    if (!std::string_view(*e).starts_with("ASAN_OPTIONS=")) env.push_back(*e);
  env.push_back(asanOptions.data());
  env.push_back(nullptr);
  std::string program = kReader, stream = path.string();
  char* argv[] = {program.data(), stream.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv, env.data());
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage usage{};
  const bool sound = error == 0 && wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  std::filesystem::remove(path);
  return sound ? usage.ru_maxrss : -1;
}

// The reader stands in for a printer, which prints a page and lets it go: its
// memory stays within a few pages whatever the job's length.
TEST(StreamReaderToolTest, ItsMemoryDoesNotGrowWithTheJobsLength) {
  constexpr long kPageKilobytes = 4992 / 8 * 6496 / 1024;
  const long twoPages = PeakKilobytesReading(2);
  const long thirtyPages = PeakKilobytesReading(30);
  ASSERT_GT(twoPages, 0);
  ASSERT_GT(thirtyPages, 0);
  EXPECT_LT(thirtyPages - twoPages, 3 * kPageKilobytes) << "2 pages: " << twoPages << " kB, 30 pages: " << thirtyPages << " kB";
}

}  // namespace
