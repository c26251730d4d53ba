#include "tools/stream-reader/stream_reader.h"

extern "C" {
#include <jbig.h>
}

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>
#include <sstream>

#include "driver/stream_format.h"

namespace korla::stream_reader {

using namespace korla::render;

StreamError::StreamError(std::uint64_t offset, const std::string& what)
    : std::runtime_error(what), offset_(offset) {}

std::uint32_t StreamPage::Item(std::uint16_t id) const {
  const auto it = std::find_if(items.begin(), items.end(), [id](const PageItem& item) { return item.id == id; });
  return it == items.end() ? 0 : it->value;
}

const char* RecordName(std::uint32_t type) {
  switch (type) {
    case REC_START_DOC: return "REC_START_DOC";
    case REC_END_DOC: return "REC_END_DOC";
    case REC_START_PAGE: return "REC_START_PAGE";
    case REC_END_PAGE: return "REC_END_PAGE";
    case REC_JBIG_HEADER: return "REC_JBIG_HEADER";
    case REC_JBIG_DATA: return "REC_JBIG_DATA";
    case REC_END_JBIG: return "REC_END_JBIG";
    case REC_DUPLEX_PAUSE: return "REC_DUPLEX_PAUSE";
    case REC_PARAMETER_BLOCK: return "REC_PARAMETER_BLOCK";
    default: return nullptr;
  }
}

const char* ItemName(std::uint16_t id) {
  switch (id) {
    case ITEM_DOC_1: return "ITEM_DOC_1";
    case ITEM_DOC_2: return "ITEM_DOC_2";
    case ITEM_PAPER_CODE: return "ITEM_PAPER_CODE";
    case ITEM_COPIES: return "ITEM_COPIES";
    case ITEM_SOURCE: return "ITEM_SOURCE";
    case ITEM_MEDIA_TYPE: return "ITEM_MEDIA_TYPE";
    case ITEM_FLAG_7: return "ITEM_FLAG_7";
    case ITEM_RES_X: return "ITEM_RES_X";
    case ITEM_RES_Y: return "ITEM_RES_Y";
    case ITEM_DOTS_ACROSS: return "ITEM_DOTS_ACROSS";
    case ITEM_LINES: return "ITEM_LINES";
    case ITEM_DOT_FACTOR: return "ITEM_DOT_FACTOR";
    case ITEM_PIXELS_ACROSS: return "ITEM_PIXELS_ACROSS";
    case ITEM_PIXELS_DOWN: return "ITEM_PIXELS_DOWN";
    case ITEM_FLAG_22: return "ITEM_FLAG_22";
    case ITEM_CUSTOM_WIDTH: return "ITEM_CUSTOM_WIDTH";
    case ITEM_CUSTOM_LENGTH: return "ITEM_CUSTOM_LENGTH";
    case ITEM_CUSTOM_RESERVED: return "ITEM_CUSTOM_RESERVED";
    case ITEM_DENSITY: return "ITEM_DENSITY";
    default: return "unknown item";
  }
}

namespace {

// The items of a start-of-page record in their order; custom paper inserts
// kCustomPaperItems before ITEM_DENSITY.
constexpr std::array<std::uint16_t, 13> kPageItemOrder = {
    ITEM_COPIES, ITEM_MEDIA_TYPE, ITEM_PAPER_CODE,    ITEM_FLAG_7,      ITEM_DOTS_ACROSS, ITEM_LINES,     ITEM_RES_X,
    ITEM_RES_Y,  ITEM_FLAG_22,    ITEM_SOURCE,        ITEM_PIXELS_ACROSS, ITEM_PIXELS_DOWN, ITEM_DOT_FACTOR};
constexpr std::array<std::uint16_t, 3> kCustomPaperItems = {ITEM_CUSTOM_WIDTH, ITEM_CUSTOM_LENGTH,
                                                            ITEM_CUSTOM_RESERVED};
constexpr std::uint32_t kPageItems = kPageItemOrder.size() + 1;

// The largest paper the printer takes is 216 x 356 mm (the bound of custom
// sizes); at 600 dots per inch, raised to whole 32-dot words, its sides bound
// the pixels of every page, fed either way, in either print mode.
constexpr std::uint32_t kMaxShortSide = 5120;  // 216 mm: 5102 pixels
constexpr std::uint32_t kMaxLongSide = 8416;   // 356 mm: 8409 pixels
constexpr std::uint32_t kCustomPageItems = kPageItems + kCustomPaperItems.size();

std::string Hex(std::uint32_t value) {
  std::ostringstream text;
  text << "0x" << std::uppercase << std::hex << value;
  return text.str();
}

struct Record {
  std::uint64_t offset = 0;
  std::uint32_t type = 0;
  std::span<const std::uint8_t> body;  // what follows the header
};

// An item as found, with the offset of its first byte.
struct ItemAt {
  std::uint64_t offset;
  PageItem item;
};

// Where the bytes of a page's JBIG image lie in the stream.
struct DataSegment {
  std::uint64_t offset;
  std::size_t length;
};

class DecoderState {
 public:
  DecoderState() { jbg_dec_init(&state_); }
  ~DecoderState() { jbg_dec_free(&state_); }
  DecoderState(const DecoderState&) = delete;
  DecoderState& operator=(const DecoderState&) = delete;
  jbg_dec_state* get() { return &state_; }

 private:
  jbg_dec_state state_;
};

class Reader {
 public:
  Reader(std::span<const std::uint8_t> stream, const std::function<void(const StreamPage&)>& onPage)
      : stream_(stream), onPage_(onPage) {}

  JobCounts Read() {
    // A job without pages has no job header, only its end.
    if (!NextIs(REC_END_DOC)) ReadJobHeader();
    for (;;) {
      if (counts_.jobHeaders > 0 && AtBytes(kUniversalExit)) {
        ReadJobHeader();
        continue;
      }
      const Record record = counts_.jobHeaders > 0
                                ? ReadRecord({REC_START_PAGE, REC_DUPLEX_PAUSE, REC_END_DOC})
                                : ReadRecord({REC_END_DOC});
      if (record.type == REC_END_DOC) break;
      if (record.type == REC_DUPLEX_PAUSE) {
        ++counts_.duplexPauses;
      } else {
        onPage_(ReadPage(record));
        ++counts_.pages;
      }
    }
    ExpectBytes(kUniversalExit, "the universal exit after REC_END_DOC");
    if (pos_ != stream_.size())
      Fail(pos_, std::to_string(stream_.size() - pos_) + " bytes follow the end of the job");
    return counts_;
  }

 private:
  [[noreturn]] static void Fail(std::uint64_t offset, const std::string& what) { throw StreamError(offset, what); }

  std::size_t Left() const { return stream_.size() - pos_; }

  bool AtBytes(std::string_view bytes) const {
    return Left() >= bytes.size() && std::equal(bytes.begin(), bytes.end(), stream_.begin() + pos_);
  }

  // The offset of the first byte that differs from `bytes`, or none.
  std::optional<std::uint64_t> Mismatch(std::string_view bytes) const {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (pos_ + i >= stream_.size() || stream_[pos_ + i] != static_cast<std::uint8_t>(bytes[i])) return pos_ + i;
    }
    return std::nullopt;
  }

  void ExpectBytes(std::string_view bytes, const std::string& what) {
    if (const auto at = Mismatch(bytes)) Fail(*at, "expected " + what);
    pos_ += bytes.size();
  }

  bool NextIs(RecordType type) const {
    return Left() >= 8 && ReadBigEndian32(&stream_[pos_ + 4]) == type;
  }

  // Reads one record header and checks its framing and shape; `allowed` are
  // the types that may come here.
  Record ReadRecord(std::initializer_list<RecordType> allowed) {
    const std::uint64_t at = pos_;
    if (Left() < kRecordHeaderSize) Fail(at, "record header cut short: " + std::to_string(Left()) + " bytes left");
    const std::uint8_t* header = &stream_[pos_];
    const std::uint32_t size = ReadBigEndian32(header);
    const std::uint32_t type = ReadBigEndian32(header + 4);
    const std::uint32_t items = ReadBigEndian32(header + 8);
    const std::uint16_t listLength = ReadBigEndian16(header + 12);
    if (ReadBigEndian16(header + 14) != kRecordMarker) Fail(at + 14, "record marker is not 0x5A5A");
    if (std::find(allowed.begin(), allowed.end(), type) == allowed.end()) {
      std::string expected;
      for (const RecordType t : allowed) expected += (expected.empty() ? "" : " or ") + std::string(RecordName(t));
      const char* name = RecordName(type);
      Fail(at + 4, (name ? std::string(name) : "unknown record type " + Hex(type)) + " where " + expected + " belongs");
    }
    CheckShape(at, type, size, items, listLength);
    if (size > Left()) Fail(at, "record size " + std::to_string(size) + " runs past the end of the stream");
    pos_ += size;
    return {at, type, stream_.subspan(at + kRecordHeaderSize, size - kRecordHeaderSize)};
  }

  static void CheckShape(std::uint64_t at, std::uint32_t type, std::uint32_t size, std::uint32_t items,
                         std::uint16_t listLength) {
    const bool itemsFit = type == REC_START_DOC    ? items == 2
                          : type == REC_START_PAGE ? items == kPageItems || items == kCustomPageItems
                                                   : items == 0;
    if (!itemsFit) Fail(at + 8, std::string(RecordName(type)) + " with " + std::to_string(items) + " items");
    if (listLength != items * kItemSize)
      Fail(at + 12, "item-list length " + std::to_string(listLength) + " for " + std::to_string(items) + " items");
    const bool sizeFits = type == REC_PARAMETER_BLOCK ? size == kRecordHeaderSize + kParameterBlockSize
                          : type == REC_JBIG_HEADER   ? size == kRecordHeaderSize + kJbigHeaderSize
                          : type == REC_JBIG_DATA
                              ? size > kRecordHeaderSize && size <= kRecordHeaderSize + kJbigChunkSize
                              : size == kRecordHeaderSize + items * kItemSize;
    if (!sizeFits) Fail(at, std::string(RecordName(type)) + " of size " + std::to_string(size));
  }

  static std::vector<ItemAt> ReadItems(const Record& record) {
    std::vector<ItemAt> items;
    for (std::size_t i = 0; i < record.body.size(); i += kItemSize) {
      const std::uint8_t* item = &record.body[i];
      const std::uint64_t at = record.offset + kRecordHeaderSize + i;
      if (ReadBigEndian32(item) != kItemSize) Fail(at, "item size is not 12");
      if (item[6] != 1 || item[7] != 0) Fail(at + (item[6] != 1 ? 6 : 7), "item flag bytes are not 1, 0");
      items.push_back({at, {ReadBigEndian16(item + 4), ReadBigEndian32(item + 8)}});
    }
    return items;
  }

  static void ExpectItem(const ItemAt& found, std::uint16_t id) {
    if (found.item.id != id)
      Fail(found.offset + 4, "item " + Hex(found.item.id) + " where " + ItemName(id) + " belongs");
  }

  static void ExpectValue(const ItemAt& found, bool fits, const std::string& rule) {
    if (!fits) Fail(found.offset + 8, std::string(ItemName(found.item.id)) + " is " + std::to_string(found.item.value) +
                                          ", but " + rule);
  }

  void ReadJobHeader() {
    if (counts_.jobHeaders == 0)
      if (const auto at = Mismatch(kUniversalExit))
        Fail(*at, "not a printer stream: it does not begin with the printer's universal exit (ESC %-12345X)");
    ExpectBytes(kUniversalExit, "the universal exit");
    ExpectBytes(kSignature, "\"JZJZ\"");
    const Record parameters = ReadRecord({REC_PARAMETER_BLOCK});
    for (std::size_t i = 0; i < kParameterBlockSize; i += 2) {
      if (ReadBigEndian16(&parameters.body[i]) != kParameterBlock[i / 2])
        Fail(parameters.offset + kRecordHeaderSize + i, "parameter " + std::to_string(i / 2) + " differs");
    }
    const std::vector<ItemAt> items = ReadItems(ReadRecord({REC_START_DOC}));
    ExpectItem(items[0], ITEM_DOC_1);
    ExpectValue(items[0], items[0].item.value == 0, "must be 0");
    ExpectItem(items[1], ITEM_DOC_2);
    ExpectValue(items[1], items[1].item.value == 1, "must be 1");
    ++counts_.jobHeaders;
  }

  StreamPage ReadPage(const Record& start) {
    StreamPage page;
    page.offset = start.offset;
    const std::vector<ItemAt> items = ReadItems(start);
    CheckPageItems(items);
    for (const ItemAt& found : items) page.items.push_back(found.item);
    page.dotsAcross = page.Item(ITEM_DOTS_ACROSS);
    page.lines = page.Item(ITEM_LINES);

    const Record header = ReadRecord({REC_JBIG_HEADER});
    const auto expected = MakeJbigHeader(page.dotsAcross, page.lines);
    for (std::size_t i = 0; i < kJbigHeaderSize; ++i) {
      if (header.body[i] != expected[i])
        Fail(header.offset + kRecordHeaderSize + i, "JBIG header byte " + std::to_string(i) + " is " +
                                                        Hex(header.body[i]) + ", expected " + Hex(expected[i]));
    }
    ReadPageImage(page);
    ReadRecord({REC_END_JBIG});
    ReadRecord({REC_END_PAGE});
    return page;
  }

  static void CheckPageItems(const std::vector<ItemAt>& items) {
    std::vector<std::uint16_t> order(kPageItemOrder.begin(), kPageItemOrder.end());
    if (items.size() == kCustomPageItems) order.insert(order.end(), kCustomPaperItems.begin(), kCustomPaperItems.end());
    order.push_back(ITEM_DENSITY);
    for (std::size_t i = 0; i < items.size(); ++i) ExpectItem(items[i], order[i]);

    const auto item = [&](std::uint16_t id) -> const ItemAt& {
      return *std::find_if(items.begin(), items.end(), [id](const ItemAt& found) { return found.item.id == id; });
    };
    const auto value = [&](std::uint16_t id) { return item(id).item.value; };
    const auto check = [&](std::uint16_t id, bool fits, const std::string& rule) { ExpectValue(item(id), fits, rule); };
    const bool custom = items.size() == kCustomPageItems;
    const std::uint32_t factor = value(ITEM_DOT_FACTOR);
    check(ITEM_PAPER_CODE, (value(ITEM_PAPER_CODE) == 0) == custom,
          custom ? "custom paper has code 0" : "code 0 is custom paper");
    check(ITEM_FLAG_7, value(ITEM_FLAG_7) == 1, "must be 1");
    check(ITEM_DOTS_ACROSS, value(ITEM_DOTS_ACROSS) == value(ITEM_PIXELS_ACROSS) * factor,
          "must be the pixels across times the dot factor");
    check(ITEM_LINES, value(ITEM_LINES) > 0, "must not be 0");
    check(ITEM_RES_X, value(ITEM_RES_X) == 600, "must be 600");
    check(ITEM_RES_Y, value(ITEM_RES_Y) == 600, "must be 600");
    check(ITEM_FLAG_22, value(ITEM_FLAG_22) == 1, "must be 1");
    check(ITEM_PIXELS_ACROSS, value(ITEM_PIXELS_ACROSS) > 0, "must not be 0");
    const std::uint32_t across = value(ITEM_PIXELS_ACROSS), lines = value(ITEM_LINES);
    const std::string largest = "the largest paper (216 x 356 mm) has " + std::to_string(kMaxShortSide) + " x " +
                                std::to_string(kMaxLongSide) + " pixels";
    check(ITEM_PIXELS_ACROSS, across <= kMaxLongSide, largest);
    check(ITEM_LINES, lines <= kMaxLongSide && std::min(across, lines) <= kMaxShortSide, largest);
    check(ITEM_PIXELS_DOWN, value(ITEM_PIXELS_DOWN) == value(ITEM_LINES), "must equal the lines");
    check(ITEM_DOT_FACTOR, factor == 1 || factor == 2, "must be 1 or 2");
    if (custom) {
      check(ITEM_CUSTOM_WIDTH, value(ITEM_CUSTOM_WIDTH) >= value(ITEM_DOTS_ACROSS), "must be at least the dots across");
      check(ITEM_CUSTOM_LENGTH, value(ITEM_CUSTOM_LENGTH) >= value(ITEM_LINES), "must be at least the lines");
      check(ITEM_CUSTOM_RESERVED, value(ITEM_CUSTOM_RESERVED) == 0, "must be 0");
    }
  }

  // Gathers the data records, decodes the image and checks that it was cut
  // into full chunks and one zero-padded rest.
  void ReadPageImage(StreamPage& page) {
    std::vector<DataSegment> segments;
    std::vector<std::uint8_t> jbig;
    while (NextIs(REC_JBIG_DATA)) {
      const Record data = ReadRecord({REC_JBIG_DATA});
      segments.push_back({data.offset + kRecordHeaderSize, data.body.size()});
      jbig.insert(jbig.end(), data.body.begin(), data.body.end());
    }
    const auto offsetOf = [&](std::size_t index) {
      for (const DataSegment& segment : segments) {
        if (index < segment.length) return segment.offset + index;
        index -= segment.length;
      }
      return segments.empty() ? pos_ : segments.back().offset + segments.back().length;
    };

    const auto expected = MakeJbigHeader(page.dotsAcross, page.lines);
    for (std::size_t i = 0; i < std::min(jbig.size(), kJbigHeaderSize); ++i) {
      if (jbig[i] != expected[i]) Fail(offsetOf(i), "the JBIG image header differs from REC_JBIG_HEADER");
    }
    DecoderState decoder;
    jbg_dec_maxsize(decoder.get(), page.dotsAcross, page.lines);
    std::size_t used = 0;
    const int result = jbig.empty() ? JBG_EAGAIN : jbg_dec_in(decoder.get(), jbig.data(), jbig.size(), &used);
    if (result == JBG_EAGAIN) Fail(pos_, "the JBIG image ends before its last line");
    if (result != JBG_EOK) Fail(offsetOf(used), std::string("JBIG data not decodable: ") + jbg_strerror(result));
    const std::uint8_t* image = jbg_dec_getimage(decoder.get(), 0);
    page.bits.assign(image, image + jbg_dec_getsize(decoder.get()));
    page.jbigBytes = used;
    page.dataRecords = segments.size();

    const std::size_t fullChunks = used / kJbigChunkSize;
    const std::size_t rest = used % kJbigChunkSize;
    for (std::size_t i = 0; i < segments.size(); ++i) {
      const std::uint64_t record = segments[i].offset - kRecordHeaderSize;
      if (i > fullChunks || (i == fullChunks && rest == 0)) Fail(record, "REC_JBIG_DATA after the end of the image");
      const std::size_t size = i < fullChunks ? kJbigChunkSize : PaddedChunkSize(rest);
      if (segments[i].length != size)
        Fail(record, "REC_JBIG_DATA carries " + std::to_string(segments[i].length) + " bytes, expected " +
                         std::to_string(size));
    }
    const auto padding = std::find_if(jbig.begin() + used, jbig.end(), [](std::uint8_t b) { return b != 0; });
    if (padding != jbig.end()) Fail(offsetOf(padding - jbig.begin()), "padding byte is not 0");
  }

  std::span<const std::uint8_t> stream_;
  const std::function<void(const StreamPage&)>& onPage_;
  std::size_t pos_ = 0;
  JobCounts counts_;
};

}  // namespace

JobCounts ReadStream(std::span<const std::uint8_t> stream, const std::function<void(const StreamPage&)>& onPage) {
  return Reader(stream, onPage).Read();
}

StreamContents ReadStream(std::span<const std::uint8_t> stream) {
  StreamContents contents;
  const JobCounts counts = ReadStream(stream, [&](const StreamPage& page) { contents.pages.push_back(page); });
  contents.jobHeaders = counts.jobHeaders;
  contents.duplexPauses = counts.duplexPauses;
  return contents;
}

}  // namespace korla::stream_reader
