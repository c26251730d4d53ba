// korla-stream-reader: checks a printer stream record by record, decodes its
// pages and prints a summary.
//   korla-stream-reader STREAM [--png FOLDER]
// With --png each page is written as FOLDER/page-N.png. Exit code 0 for a
// sound stream, 1 for a deviation (printed with its byte offset), 2 for a
// usage or file error.
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/stream-reader/page_png.h"
#include "tools/stream-reader/stream_reader.h"

namespace sr = korla::stream_reader;

namespace {

int Usage() {
  std::cerr << "usage: korla-stream-reader STREAM [--png FOLDER]\n";
  return 2;
}

void PrintSummary(const sr::StreamContents& contents) {
  std::cout << "job headers: " << contents.jobHeaders << ", duplex pauses: " << contents.duplexPauses << "\n";
  for (std::size_t i = 0; i < contents.pages.size(); ++i) {
    const sr::StreamPage& page = contents.pages[i];
    std::cout << "page " << i + 1 << " at offset " << page.offset << ": " << page.dotsAcross << " x " << page.lines
              << " dots, JBIG " << page.jbigBytes << " bytes in " << page.dataRecords << " records, "
              << page.items.size() << " items\n";
    for (const sr::PageItem& item : page.items) std::cout << "  " << sr::ItemName(item.id) << " " << item.value << "\n";
  }
  std::cout << "pages: " << contents.pages.size() << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && !(argc == 4 && !std::strcmp(argv[2], "--png"))) return Usage();
  std::ifstream file(argv[1], std::ios::binary);
  if (!file) {
    std::cerr << argv[1] << ": cannot be opened\n";
    return 2;
  }
  const std::vector<std::uint8_t> stream{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  sr::StreamContents contents;
  try {
    contents = sr::ReadStream(stream);
  } catch (const sr::StreamError& error) {
    std::cerr << argv[1] << ": at offset " << error.offset() << ": " << error.what() << "\n";
    return 1;
  }
  PrintSummary(contents);
  if (argc == 4) {
    const std::filesystem::path folder = argv[3];
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    for (std::size_t i = 0; i < contents.pages.size(); ++i) {
      const auto path = folder / ("page-" + std::to_string(i + 1) + ".png");
      if (!sr::WritePagePng(path, contents.pages[i])) {
        std::cerr << path.string() << ": cannot be written\n";
        return 2;
      }
      std::cout << "wrote " << path.string() << "\n";
    }
  }
  return 0;
}
