// korla-stream-reader: checks a printer stream record by record, decodes its
// pages and prints a summary.
//   korla-stream-reader [--png FOLDER] STREAM
// With --png each page is written as FOLDER/<stream name>-page-N.png (the
// option may also follow the stream, as the raw port passes the stream last). Exit code 0 for a
// sound stream, 1 for a deviation (printed with its byte offset), 2 for a
// usage or file error.
#include <cstring>
#include <filesystem>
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
  std::cerr << "usage: korla-stream-reader [--png FOLDER] STREAM\n";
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
  std::filesystem::path streamPath, pngFolder;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--png") && i + 1 < argc) pngFolder = argv[++i];
    else if (streamPath.empty()) streamPath = argv[i];
    else return Usage();
  }
  if (streamPath.empty()) return Usage();
  std::ifstream file(streamPath, std::ios::binary);
  if (!file) {
    std::cerr << streamPath.string() << ": cannot be opened\n";
    return 2;
  }
  const std::vector<std::uint8_t> stream{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  sr::StreamContents contents;
  try {
    contents = sr::ReadStream(stream);
  } catch (const sr::StreamError& error) {
    std::cerr << streamPath.string() << ": at offset " << error.offset() << ": " << error.what() << "\n";
    return 1;
  }
  PrintSummary(contents);
  if (!pngFolder.empty()) {
    std::error_code ignored;
    std::filesystem::create_directories(pngFolder, ignored);
    for (std::size_t i = 0; i < contents.pages.size(); ++i) {
      const auto path = pngFolder / (streamPath.stem().string() + "-page-" + std::to_string(i + 1) + ".png");
      if (!sr::WritePagePng(path, contents.pages[i])) {
        std::cerr << path.string() << ": cannot be written\n";
        return 2;
      }
      std::cout << "wrote " << path.string() << "\n";
    }
  }
  return 0;
}
