// korla-stream-reader: checks a printer stream record by record, decodes its
// pages and prints what the printer would print.
//   korla-stream-reader [--items] [--png FOLDER] STREAM
// With --png each page is written as FOLDER/<stream name>-page-N.png (the
// option may also follow the stream, as the raw port passes the stream last). Exit code 0 for a
// sound stream, 1 for a deviation (printed with its byte offset), 2 for a
// usage or file error.
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "tools/stream-reader/mapped_file.h"
#include "tools/stream-reader/page_png.h"
#include "tools/stream-reader/page_summary.h"
#include "tools/stream-reader/stream_reader.h"

namespace sr = korla::stream_reader;

namespace {

constexpr char kUsage[] =
    "usage: korla-stream-reader [--items] [--png FOLDER] STREAM\n"
    "Checks a printer stream of the KORLA printers record by record, decodes its pages with JBIG-KIT\n"
    "and tells each page's paper, print mode, copies and source. Exit status 0 for a sound stream,\n"
    "1 for a fault (told with its byte offset), 2 for a usage or file error.\n"
    "  --items        also list each page's items as they are in the stream\n"
    "  --png FOLDER   write each page as FOLDER/<stream name>-page-N.png, black and white with square\n"
    "                 pixels: a page of the 1200 mode (1200 x 600 dots an inch) has each line twice,\n"
    "                 so it is 1200 dots an inch both ways; the file records its resolution (pHYs)\n"
    "  --help         this text\n";

// No stream of a real job comes near this; a larger file is refused before it is read.
constexpr std::uintmax_t kMaxStreamBytes = std::uintmax_t{1} << 30;

int Usage(const std::string& reason) {
  std::cerr << "korla-stream-reader: " << reason << "\n" << kUsage;
  return 2;
}

void PrintPage(std::size_t number, const sr::StreamPage& page, bool items) {
  std::cout << "page " << number << ": " << sr::DescribePage(page) << "\n"
            << "  " << page.dotsAcross << " x " << page.lines << " dots, JBIG " << page.jbigBytes << " bytes in "
            << page.dataRecords << " records, at offset " << page.offset << "\n";
  if (items)
    for (const sr::PageItem& item : page.items) std::cout << "  " << sr::ItemName(item.id) << " " << item.value << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path streamPath, pngFolder;
  bool items = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (arg == "--items") items = true;
    else if (arg == "--png" && i + 1 < argc) pngFolder = argv[++i];
    else if (arg.starts_with("-")) return Usage(arg + ": unknown option or missing value");
    else if (streamPath.empty()) streamPath = arg;
    else return Usage(arg + ": only one stream is read at a time");
  }
  if (streamPath.empty()) return Usage("no stream given");
  const sr::MappedFile file(streamPath, kMaxStreamBytes);
  if (!file.opened()) {
    std::cerr << streamPath.string() << ": cannot be opened\n";
    return 2;
  }
  if (file.tooLarge()) {
    std::cerr << streamPath.string() << ": " << file.size() << " bytes, more than any printer stream (at most " << kMaxStreamBytes << ")\n";
    return 1;
  }
  std::error_code error;
  if (!pngFolder.empty()) std::filesystem::create_directories(pngFolder, error);
  // Like the printer it stands in for, the reader tells and writes each page
  // as soon as it is read, and lets it go before it reads the next.
  std::size_t number = 0;
  bool written = true;  // false once a page could not be written: the rest are only read
  sr::JobCounts counts;
  try {
    counts = sr::ReadStream(file.bytes(), [&](const sr::StreamPage& page) {
      PrintPage(++number, page, items);
      if (pngFolder.empty() || !written) return;
      const auto path = pngFolder / (streamPath.stem().string() + "-page-" + std::to_string(number) + ".png");
      written = sr::WritePagePng(path, page);
      if (written) std::cout << "wrote " << path.string() << "\n";
      else std::cerr << path.string() << ": cannot be written\n";
    });
  } catch (const sr::StreamError& fault) {
    std::cerr << streamPath.string() << ": at offset " << fault.offset() << ": " << fault.what() << "\n";
    return 1;
  }
  std::cout << "job headers: " << counts.jobHeaders << ", duplex pauses: " << counts.duplexPauses << "\n"
            << "pages: " << counts.pages << "\n";
  return written ? 0 : 2;
}
