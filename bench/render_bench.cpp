// render-bench: the renderer's own work for A4 pages (effects, halftoning,
// JBIG compression, stream records) beside JBIG-KIT compressing the same
// 1-bit page alone, for a text, a photo and a blank page in the 600 and 1200
// modes. The renderer runs as the driver does: pages' 1-bit images are
// compressed on workers, as many at once as the processors it may run on,
// while the next page is turned and halftoned, where JBIG-KIT alone uses one
// processor; "serial" is its ratio with each page's steps one after another.
// Each runs over PAGES pages, five times by turns. JBIG-KIT alone and the
// serial renderer are timed page by page and keep their best page: a shared
// machine's processors change speed from moment to moment (on the
// development machine by up to 1.7 times, and not all alike), and a page's
// best time is its cost at full speed. The renderer as the driver runs it
// hands a page on before it is compressed, so it is timed by whole runs, to
// the last page written, and keeps its best run. Prints pages per second, the ratios
// and the renderer's peak memory in page buffers (one page buffer = the
// drawn 8-bit page).
// Then whole jobs of 10 text pages: 4 pages a sheet, and 3 collated copies
// replayed from the page store, with the temporary disk space they take.
//   render-bench [PAGES]    (pages per measurement, default 5)
// Each case runs in a child process of its own, so that its peak memory is
// its own.
#include <sys/wait.h>
#include <unistd.h>

extern "C" {
#include <jbig.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "driver/halftone.h"
#include "driver/nup.h"
#include "driver/page_effects.h"
#include "driver/page_store.h"
#include "driver/page_writer.h"
#include "driver/stream_format.h"
#include "driver/stream_writer.h"
#include "platform/kernel/machine.h"

namespace render = korla::render;
using Clock = std::chrono::steady_clock;

namespace {

// An A4 page at 600 dpi, as the renderer's page setup sizes it.
constexpr int kWidth = 4736;
constexpr int kHeight = 6784;

enum class Kind { Text, Photo, Blank };

const char* Name(Kind kind) { return kind == Kind::Text ? "text" : kind == Kind::Photo ? "photo" : "blank"; }

// A drawn page: one byte a pixel, rows of `width` bytes.
struct Drawn {
  std::vector<std::uint8_t> pixels;
  int width, height;
};

// Lines of black glyph-like strokes on white, 100 pixels apart (12 points).
void DrawText(Drawn& page) {
  std::mt19937 random(1);
  for (int line = 300; line + 70 < page.height - 300; line += 100) {
    int x = 300;
    while (x < page.width - 400) {
      const int glyph = 20 + random() % 25;
      if (random() % 6 == 0) {
        x += 30;  // a space between words
        continue;
      }
      const int top = line + (random() % 3 == 0 ? 0 : 20);
      for (int y = top; y < line + 70; ++y) {
        for (int dx = 0; dx < glyph - 6; ++dx) {
          if (dx < 6 || dx >= glyph - 12 || y < top + 6 || y >= line + 64) page.pixels[y * page.width + x + dx] = 0;
        }
      }
      x += glyph;
    }
  }
}

// Smooth tones all over with some grain.
void DrawPhoto(Drawn& page) {
  std::mt19937 random(2);
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) {
      const double tone = 128 + 90 * std::sin(x / 450.0) * std::cos(y / 700.0) + static_cast<int>(random() % 33) - 16;
      page.pixels[y * page.width + x] = static_cast<std::uint8_t>(std::clamp(tone, 0.0, 255.0));
    }
  }
}

Drawn Draw(Kind kind, bool landscape) {
  Drawn page{{}, landscape ? kHeight : kWidth, landscape ? kWidth : kHeight};
  page.pixels.assign(std::size_t{kWidth} * kHeight, 255);
  if (kind == Kind::Text) DrawText(page);
  if (kind == Kind::Photo) DrawPhoto(page);
  return page;
}

// Counts the stream as the spooler would take it.
class CountingSink : public render::StreamSink {
 public:
  bool WritePiece(render::PieceKind, std::span<const std::uint8_t> piece) override {
    bytes += piece.size();
    return true;
  }
  std::size_t bytes = 0;
};

void CountOutput(unsigned char*, std::size_t length, void* total) { *static_cast<std::size_t*>(total) += length; }

// JBIG-KIT alone with the stream's options, its output only counted: the floor.
std::size_t JbigAlone(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t>& bits) {
  std::size_t total = 0;
  unsigned char* planes[1] = {bits.data()};
  jbg_enc_state state;
  jbg_enc_init(&state, width, height, 1, planes, CountOutput, &total);
  jbg_enc_layers(&state, 0);
  jbg_enc_lrange(&state, 0, -1);
  jbg_enc_options(&state, render::kJbigOrder, render::kJbigOptions, render::kJbigStripeLines, 0, 0);
  jbg_enc_out(&state);
  jbg_enc_free(&state);
  return total;
}

// The pages on their way to the stream, with their 1-bit rows kept for the
// run, as the driver keeps them for a job, and the quarter turns' work copy.
render::PageWriter pageWriter;
std::vector<std::uint8_t> turnWork;

// Writes the first page waiting, and ends it in the store, if any.
bool WriteFirst(render::StreamSink& sink, render::PageStore* store) {
  if (!pageWriter.Write(sink)) return false;
  if (store) store->FinishPage();
  return true;
}

// Writes the pages being compressed, if any.
bool WritePending(render::StreamSink& sink, render::PageStore* store = nullptr) {
  while (pageWriter.Pending())
    if (!WriteFirst(sink, store)) return false;
  return true;
}

// Writes the pages already compressed, and waits for the first while every worker is busy.
bool WriteCompressed(render::StreamSink& sink, render::PageStore* store) {
  while (pageWriter.Full() || pageWriter.FirstReady())
    if (!WriteFirst(sink, store)) return false;
  return true;
}

// From a drawn page to its page sent as the driver sends it: the landscape
// turn at the end of the page, effects, turn for the paper, halftoning into
// the zeroed 1-bit rows; then the pages before are written as far as they are
// compressed, and this one's compression starts on a worker (WritePending
// writes the last). With
// `serial`, the page is compressed and written at once instead.
bool RenderPage(Drawn& drawn, int quality, const render::SheetSettings& settings, render::StreamSink& sink,
                render::PageStore* store = nullptr, bool serial = false) {
  render::GreyRaster raster{drawn.pixels.data(), drawn.width, drawn.height};
  if (settings.landscape && !render::TurnQuarter(raster, false, turnWork)) return false;
  render::PaperSize paper{4960, 7015};
  if (!render::ApplyEffects(raster, settings) || !render::TurnForPaper(raster, paper, settings, turnWork)) return false;
  render::PageParameters page;
  page.paperCode = 9;
  page.pixelsPerLine = static_cast<std::uint16_t>(raster.width);
  page.lines = static_cast<std::uint16_t>(raster.height);
  page.paperWidth = static_cast<std::uint16_t>(paper.width);
  page.paperLength = static_cast<std::uint16_t>(paper.length);
  page.mode1200 = quality == render::kPrintQuality1200;
  const std::span<std::uint8_t> bits = pageWriter.NextRows(render::HalftoneRowBytes(raster.width, quality) * raster.height);
  render::HalftonePage(raster, bits, quality);
  const std::uint32_t dots = raster.width * (page.mode1200 ? 2 : 1);
  if (!WriteCompressed(sink, store)) return false;
  pageWriter.Start(page, {dots, page.lines, bits});
  return !serial || WritePending(sink, store);
}

// The 1-bit page the renderer makes of a drawn page, for JBIG-KIT alone.
std::vector<std::uint8_t> PageBits(Drawn drawn, int quality, const render::SheetSettings& settings) {
  render::GreyRaster raster{drawn.pixels.data(), drawn.width, drawn.height};
  if (settings.landscape) render::TurnQuarter(raster, false, turnWork);
  render::ApplyEffects(raster, settings);
  std::vector<std::uint8_t> bits(render::HalftoneRowBytes(raster.width, quality) * raster.height, 0);
  render::HalftonePage(raster, bits, quality);
  return bits;
}

// A value of /proc/self/status in KiB.
long StatusKiB(const std::string& key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
  }
  return 0;
}

// Makes the peak resident size start again from the current one.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct Case {
  Kind kind;
  int quality;
  std::uint32_t effects;
  bool landscape;
};

constexpr int kRounds = 5;

void RunCase(const Case& c, int pages) {
  render::SheetSettings settings;
  settings.effects = c.effects;
  settings.landscape = c.landscape;
  CountingSink sink;

  // Memory first, while the process holds nothing but the drawn page: the
  // renderer's peak is that page plus what the peak resident size grows by.
  Drawn sheet = Draw(c.kind, c.landscape);
  const long drawnKiB = StatusKiB("VmRSS");
  ResetPeak();
  for (int i = 0; i < 2; ++i) RenderPage(sheet, c.quality, settings, sink);
  WritePending(sink);
  const double pageBufferMiB = sheet.pixels.size() / 1048576.0;
  const double peakMiB = pageBufferMiB + (StatusKiB("VmHWM") - drawnKiB) / 1024.0;

  const Drawn drawn = Draw(c.kind, c.landscape);
  std::vector<std::uint8_t> bits = PageBits(drawn, c.quality, settings);
  const std::uint32_t dots = kWidth * (c.quality == render::kPrintQuality1200 ? 2 : 1);
  // Turns and effects work in place: such a page is drawn again (untimed) before each run.
  const bool inPlace = c.landscape || c.effects;

  // Warm up all three, then run them by turns, each over all the pages, so
  // that all see the same machine: JBIG-KIT alone and the renderer one page
  // after another keep their best page; the renderer as the driver runs it
  // keeps its best run.
  sheet = drawn;
  std::size_t jbigBytes = JbigAlone(dots, kHeight, bits);
  sink.bytes = 0;
  RenderPage(sheet, c.quality, settings, sink, nullptr, true);
  const std::size_t streamBytes = sink.bytes;
  // The pages' own copies are made before the timing starts.
  std::vector<Drawn> sheets(inPlace ? pages : 0, drawn);
  Clock::duration alone = Clock::duration::max(), serial = alone, renderer = alone;
  auto keepBest = [](Clock::duration& best, Clock::time_point& since) {
    const auto now = Clock::now();
    best = std::min(best, now - since);
    since = now;
  };
  for (int round = 0; round < kRounds; ++round) {
    auto since = Clock::now();
    for (int i = 0; i < pages; ++i) {
      jbigBytes = JbigAlone(dots, kHeight, bits);
      keepBest(alone, since);
    }
    for (int i = 0; i < pages; ++i) {
      if (inPlace) sheet = drawn;
      since = Clock::now();
      if (!RenderPage(sheet, c.quality, settings, sink, nullptr, true)) std::fprintf(stderr, "page failed\n");
      keepBest(serial, since);
    }
    for (Drawn& copy : sheets) copy = drawn;
    // Pages handed on return before they are compressed: the driver's time
    // is the whole run's, to its last page written, a page on average.
    since = Clock::now();
    for (int i = 0; i < pages; ++i)
      if (!RenderPage(inPlace ? sheets[i] : sheet, c.quality, settings, sink)) std::fprintf(stderr, "page failed\n");
    if (!WritePending(sink)) std::fprintf(stderr, "page failed\n");
    renderer = std::min(renderer, (Clock::now() - since) / pages);
  }
  const std::string variant = c.landscape ? "landscpe" : c.effects ? "neg+mir" : "none";
  std::printf("%-6s %-5d %-8s %9.2f %9.2f %6.2fx %6.2fx %10zu %9zu %8.1f %6.2f\n", Name(c.kind), c.quality,
              variant.c_str(), 1 / Seconds(alone), 1 / Seconds(renderer), Seconds(renderer) / Seconds(alone),
              Seconds(serial) / Seconds(alone), jbigBytes, streamBytes, peakMiB, peakMiB / pageBufferMiB);
  std::fflush(stdout);
}

constexpr int kJobPages = 10;

std::uintmax_t HostFileSize(const std::u16string& windowsPath) {
  const auto host = korla::machine::MapPath(windowsPath);
  std::error_code error;
  return host ? std::filesystem::file_size(*host, error) : 0;
}

// A text page reduced to half its size each way, as a 4-up job draws it.
Drawn HalfSizeText() {
  const Drawn full = Draw(Kind::Text, false);
  Drawn half{{}, kWidth / 2, kHeight / 2};
  half.pixels.resize(static_cast<std::size_t>(half.width) * half.height);
  for (int y = 0; y < half.height; ++y)
    for (int x = 0; x < half.width; ++x) half.pixels[y * half.width + x] = full.pixels[2 * y * kWidth + 2 * x];
  return half;
}

// 4 pages a sheet: each page stored as a cell, every fourth composed and sent.
bool FourUpJob(const Drawn& page, CountingSink& sink, std::uintmax_t& diskBytes, int& sheets) {
  render::NUpLayout layout;
  layout.surfaceWidth = kWidth;
  layout.surfaceHeight = kHeight;
  render::CellStore cells;
  if (!cells.Create() || !render::WriteJobHeader(sink)) return false;
  Drawn pageBuffer = page;
  Drawn sheet{std::vector<std::uint8_t>(std::size_t{kWidth} * kHeight, 255), kWidth, kHeight};
  const render::SheetSettings settings;
  for (int i = 1; i <= kJobPages; ++i) {
    pageBuffer.pixels = page.pixels;
    render::GreyRaster raster{pageBuffer.pixels.data(), pageBuffer.width, pageBuffer.height};
    int width = kWidth, height = kHeight;
    if (!cells.StoreCell(raster, layout, width, height)) return false;
    if (!cells.SheetDue(4, i == kJobPages)) continue;
    diskBytes = std::max(diskBytes, HostFileSize(cells.path()));
    if (!cells.ComposeSheet(layout, {sheet.pixels.data(), kWidth, kHeight})) return false;
    if (!RenderPage(sheet, 600, settings, sink)) return false;
    std::fill(sheet.pixels.begin(), sheet.pixels.end(), 255);
    ++sheets;
  }
  return WritePending(sink) && render::WriteJobEnd(sink);
}

// 3 collated copies: the first sent while printing, two replayed from the store.
bool CollatedJob(Drawn& page, CountingSink& printer, std::uintmax_t& diskBytes, int& sheets) {
  const render::StoreSettings copies{true, 3, false, 0};
  render::PageStore store;
  render::StoreSink sink(store, printer, copies);
  if (!store.Create() || !render::WriteJobHeader(sink)) return false;
  for (int i = 0; i < kJobPages; ++i) {
    if (!RenderPage(page, 600, {}, sink, &store)) return false;
  }
  if (!WritePending(sink, &store)) return false;
  diskBytes = HostFileSize(store.PageStorePath()) + HostFileSize(store.HeaderStorePath());
  if (!store.Replay(printer, copies)) return false;
  sheets = kJobPages * 3;
  return render::WriteJobEnd(sink);
}

void RunJob(bool fourUp) {
  // The job's temporary files go to the user's temporary folder of a machine of its own.
  char folder[] = "/tmp/render-bench-XXXXXX";
  if (!mkdtemp(folder)) return;
  korla::machine::Create(folder, {});
  setenv("KORLA_MACHINE", folder, 1);
  korla::machine::Reload();

  // The drawn page is ready before the job starts, as GDI hands it over.
  Drawn page = fourUp ? HalfSizeText() : Draw(Kind::Text, false);
  CountingSink sink;
  std::uintmax_t diskBytes = 0;
  int sheets = 0;
  const long startKiB = StatusKiB("VmRSS");
  ResetPeak();
  const auto start = Clock::now();
  const bool done = fourUp ? FourUpJob(page, sink, diskBytes, sheets) : CollatedJob(page, sink, diskBytes, sheets);
  const double seconds = Seconds(Clock::now() - start);
  const double peakMiB = (StatusKiB("VmHWM") - startKiB) / 1024.0;
  std::filesystem::remove_all(folder);
  if (!done) {
    std::fprintf(stderr, "job failed\n");
    std::_Exit(1);
  }
  std::printf("%-16s %6d %6d %9.2f %9.2f %9.1f %9.1f %10zu\n", fourUp ? "4-up" : "3 collated", kJobPages, sheets,
              kJobPages / seconds, sheets / seconds, peakMiB, diskBytes / 1048576.0, sink.bytes);
  std::fflush(stdout);
}

// Runs `work` in a child process of its own, so that its peak memory is its own.
bool InChild(const auto& work) {
  const pid_t child = fork();
  if (child == 0) {
    work();
    std::_Exit(0);
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int pages = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::printf("A4 page %d x %d pixels, one page buffer %.1f MiB, %d pages a measurement\n", kWidth, kHeight,
              kWidth * double{kHeight} / 1048576.0, pages);
  std::printf("%-6s %-5s %-8s %9s %9s %7s %7s %10s %9s %8s %6s\n", "page", "mode", "effects", "jbig p/s", "rend p/s",
              "ratio", "serial", "jbig B", "stream B", "peak MiB", "bufs");
  const Case cases[] = {
      {Kind::Text, 600, 0, false},  {Kind::Photo, 600, 0, false},  {Kind::Blank, 600, 0, false},
      {Kind::Text, 1200, 0, false}, {Kind::Photo, 1200, 0, false}, {Kind::Blank, 1200, 0, false},
      {Kind::Text, 600, render::kEffectNegative | render::kEffectMirror, false},
      {Kind::Text, 600, 0, true},
  };
  std::fflush(stdout);
  for (const Case& c : cases) {
    if (!InChild([&] { RunCase(c, pages); })) {
      std::fprintf(stderr, "case %s %d failed\n", Name(c.kind), c.quality);
      return 1;
    }
  }
  std::printf("\nJobs of A4 text pages in the 600 mode (peak: growth of the resident size; disk: temporary files)\n");
  std::printf("%-16s %6s %6s %9s %9s %9s %9s %10s\n", "job", "pages", "sheets", "pages/s", "sheets/s", "peak MiB",
              "disk MiB", "stream B");
  std::fflush(stdout);
  for (const bool fourUp : {true, false}) {
    if (!InChild([&] { RunJob(fourUp); })) {
      std::fprintf(stderr, "job failed\n");
      return 1;
    }
  }
  return 0;
}
