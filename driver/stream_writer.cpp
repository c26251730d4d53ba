#include "driver/stream_writer.h"

#include <algorithm>
#include <array>
#include <new>
#include <stdexcept>
#include <vector>

#include "driver/jbig_encoder.h"
#include "driver/stream_format.h"

namespace korla::render {

namespace {

// The printer accepts a narrow custom paper only with this many pixels to spare.
constexpr std::uint32_t kCustomPaperAllowance = 118;

bool WriteBytes(StreamSink& sink, PieceKind kind, std::string_view bytes) {
  return sink.WritePiece(kind, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

// A record header; records that carry a data block count it in `size`.
bool WriteRecordHeader(StreamSink& sink, PieceKind kind, RecordType type, std::uint32_t size,
                       std::uint32_t items = 0) {
  std::array<std::uint8_t, kRecordHeaderSize> header{};
  PutBigEndian32(&header[0], size);
  PutBigEndian32(&header[4], type);
  PutBigEndian32(&header[8], items);
  PutBigEndian16(&header[12], static_cast<std::uint16_t>(items * kItemSize));
  PutBigEndian16(&header[14], kRecordMarker);
  return sink.WritePiece(kind, header);
}

bool WriteItemRecordHeader(StreamSink& sink, PieceKind kind, RecordType type, std::uint32_t items) {
  return WriteRecordHeader(sink, kind, type, static_cast<std::uint32_t>(kRecordHeaderSize + items * kItemSize), items);
}

bool WriteEmptyRecord(StreamSink& sink, PieceKind kind, RecordType type) {
  return WriteRecordHeader(sink, kind, type, kRecordHeaderSize);
}

bool WriteItem(StreamSink& sink, PieceKind kind, ItemId id, std::uint32_t value) {
  std::array<std::uint8_t, kItemSize> item{};
  PutBigEndian32(&item[0], kItemSize);
  PutBigEndian16(&item[4], id);
  item[6] = 1;
  item[7] = 0;
  PutBigEndian32(&item[8], value);
  return sink.WritePiece(kind, item);
}

struct Item {
  ItemId id;
  std::uint32_t value;
};

std::vector<Item> PageItems(const PageParameters& page) {
  const std::uint32_t dotFactor = page.mode1200 ? 2 : 1;
  const std::uint32_t dotsAcross = page.pixelsPerLine * dotFactor;
  std::vector<Item> items = {
      {ITEM_COPIES, page.copies},          {ITEM_MEDIA_TYPE, page.mediaType},
      {ITEM_PAPER_CODE, page.paperCode},   {ITEM_FLAG_7, 1},
      {ITEM_DOTS_ACROSS, dotsAcross},      {ITEM_LINES, page.lines},
      {ITEM_RES_X, 600},                   {ITEM_RES_Y, page.resolutionY},
      {ITEM_FLAG_22, 1},                   {ITEM_SOURCE, page.source},
      {ITEM_PIXELS_ACROSS, page.pixelsPerLine}, {ITEM_PIXELS_DOWN, page.lines},
      {ITEM_DOT_FACTOR, dotFactor},
  };
  if (page.paperCode == 0) {
    const std::uint32_t width = page.paperWidth < dotsAcross ? dotsAcross + kCustomPaperAllowance : page.paperWidth;
    const std::uint32_t length = page.paperLength < page.lines ? page.lines + kCustomPaperAllowance : page.paperLength;
    items.push_back({ITEM_CUSTOM_WIDTH, width});
    items.push_back({ITEM_CUSTOM_LENGTH, length});
    items.push_back({ITEM_CUSTOM_RESERVED, 0});
  }
  items.push_back({ITEM_DENSITY, page.densityCode});
  return items;
}

}  // namespace

bool WriteJbigData(StreamSink& sink, std::span<const std::uint8_t> jbig) {
  while (jbig.size() >= kJbigChunkSize) {
    if (!WriteRecordHeader(sink, PieceKind::PageData, REC_JBIG_DATA, kRecordHeaderSize + kJbigChunkSize) ||
        !sink.WritePiece(PieceKind::PageData, jbig.first(kJbigChunkSize)))
      return false;
    jbig = jbig.subspan(kJbigChunkSize);
  }
  if (jbig.empty()) return true;
  std::vector<std::uint8_t> padded(PaddedChunkSize(jbig.size()), 0);
  std::copy(jbig.begin(), jbig.end(), padded.begin());
  return WriteRecordHeader(sink, PieceKind::PageData, REC_JBIG_DATA,
                           static_cast<std::uint32_t>(kRecordHeaderSize + padded.size())) &&
         sink.WritePiece(PieceKind::PageData, padded);
}

bool WriteJobHeader(StreamSink& sink) {
  constexpr PieceKind kind = PieceKind::JobHeader;
  std::array<std::uint8_t, kParameterBlockSize> block{};
  for (std::size_t i = 0; i < kParameterBlock.size(); ++i) PutBigEndian16(&block[2 * i], kParameterBlock[i]);
  return WriteBytes(sink, kind, kUniversalExit) && WriteBytes(sink, kind, kSignature) &&
         WriteRecordHeader(sink, kind, REC_PARAMETER_BLOCK, kRecordHeaderSize + kParameterBlockSize) &&
         sink.WritePiece(kind, block) && WriteItemRecordHeader(sink, kind, REC_START_DOC, 2) &&
         WriteItem(sink, kind, ITEM_DOC_1, 0) && WriteItem(sink, kind, ITEM_DOC_2, 1);
}

bool WritePageHeader(StreamSink& sink, const PageParameters& page) {
  const std::vector<Item> items = PageItems(page);
  if (!WriteItemRecordHeader(sink, PieceKind::PageData, REC_START_PAGE, static_cast<std::uint32_t>(items.size())))
    return false;
  return std::all_of(items.begin(), items.end(),
                     [&](const Item& item) { return WriteItem(sink, PieceKind::PageData, item.id, item.value); });
}

bool WriteJbigImage(StreamSink& sink, std::uint32_t dotsAcross, std::uint32_t lines, std::span<const std::uint8_t> jbig) {
  return WriteRecordHeader(sink, PieceKind::PageData, REC_JBIG_HEADER, kRecordHeaderSize + kJbigHeaderSize) &&
         sink.WritePiece(PieceKind::PageData, MakeJbigHeader(dotsAcross, lines)) && WriteJbigData(sink, jbig);
}

bool WritePageImage(StreamSink& sink, const PageImage& image) {
  try {
    return WriteJbigImage(sink, image.dotsAcross, image.lines, EncodeJbig(image.dotsAcross, image.lines, image.bits));
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::invalid_argument&) {
    return false;
  }
}

bool WritePageTrailer(StreamSink& sink) {
  return WriteEmptyRecord(sink, PieceKind::PageData, REC_END_JBIG) &&
         WriteEmptyRecord(sink, PieceKind::PageData, REC_END_PAGE);
}

bool WriteJobEnd(StreamSink& sink) {
  return WriteEmptyRecord(sink, PieceKind::Direct, REC_END_DOC) &&
         WriteBytes(sink, PieceKind::Direct, kUniversalExit);
}

bool WriteDuplexPause(StreamSink& sink) { return WriteEmptyRecord(sink, PieceKind::Direct, REC_DUPLEX_PAUSE); }

}  // namespace korla::render
