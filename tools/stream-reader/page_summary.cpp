#include "tools/stream-reader/page_summary.h"

#include <cmath>
#include <utility>

#include "driver/stream_format.h"

namespace korla::stream_reader {
namespace {

using namespace korla::render;

std::string PaperName(const StreamPage& page) {
  static constexpr std::pair<std::uint32_t, const char*> kPapers[] = {
      {1, "Letter"},         {5, "Legal"},           {6, "Statement"},         {7, "Executive"},
      {9, "A4"},             {11, "A5"},             {13, "B5 (JIS)"},         {14, "Folio"},
      {20, "Envelope #10"},  {27, "Envelope DL"},    {28, "Envelope C5"},      {31, "Envelope C6"},
      {34, "Envelope B5"},   {37, "Envelope Monarch"}, {43, "Postcard"},       {61, "A5, long edge first"},
      {70, "A6"},
  };
  const std::uint32_t code = page.Item(ITEM_PAPER_CODE);
  if (code == 0) {
    const auto mm = [](std::uint32_t dots) { return std::to_string(std::lround(dots * 25.4 / 600)); };
    return "custom paper " + mm(page.Item(ITEM_CUSTOM_WIDTH)) + " x " + mm(page.Item(ITEM_CUSTOM_LENGTH)) + " mm";
  }
  for (const auto& [known, name] : kPapers)
    if (known == code) return std::string(name) + " (paper code " + std::to_string(code) + ")";
  return "paper code " + std::to_string(code);
}

std::string SourceName(std::uint32_t source) {
  switch (source) {
    case 0: return "automatic source";
    case 1: return "manual feed";
    case 2: return "tray";
    default: return "source " + std::to_string(source);
  }
}

}  // namespace

std::string DescribePage(const StreamPage& page) {
  const std::uint32_t copies = page.Item(ITEM_COPIES);
  return PaperName(page) + ", " + (page.Item(ITEM_DOT_FACTOR) == 2 ? "1200" : "600") + " dpi mode, " +
         std::to_string(copies) + (copies == 1 ? " copy, " : " copies, ") + SourceName(page.Item(ITEM_SOURCE)) +
         ", media type " + std::to_string(page.Item(ITEM_MEDIA_TYPE)) + ", density " + std::to_string(page.Item(ITEM_DENSITY));
}

}  // namespace korla::stream_reader
