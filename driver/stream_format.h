// The printer stream: framing strings, record types, item ids and the fixed
// parameter block. All multi-byte numbers of the stream are big-endian.
//
//   universal exit, "JZJZ", parameter block, start of document,
//   per page: start of page (items), JBIG header, JBIG data..., end JBIG, end page,
//   (one duplex pause between the passes of a manual-duplex job),
//   end of document, universal exit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace korla::render {

inline constexpr std::string_view kUniversalExit = "\x1b%-12345X";
inline constexpr std::string_view kSignature = "JZJZ";

inline constexpr std::size_t kRecordHeaderSize = 16;
inline constexpr std::size_t kItemSize = 12;
inline constexpr std::uint16_t kRecordMarker = 0x5A5A;

enum RecordType : std::uint32_t {
  REC_START_DOC = 0x00,
  REC_END_DOC = 0x01,
  REC_START_PAGE = 0x02,
  REC_END_PAGE = 0x03,
  REC_JBIG_HEADER = 0x04,
  REC_JBIG_DATA = 0x05,
  REC_END_JBIG = 0x06,
  REC_DUPLEX_PAUSE = 0x0B,
  REC_PARAMETER_BLOCK = 0x11,
};

enum ItemId : std::uint16_t {
  ITEM_DOC_1 = 1,
  ITEM_DOC_2 = 2,
  ITEM_PAPER_CODE = 3,
  ITEM_COPIES = 4,
  ITEM_SOURCE = 5,
  ITEM_MEDIA_TYPE = 6,
  ITEM_FLAG_7 = 7,
  ITEM_RES_X = 8,
  ITEM_RES_Y = 9,
  ITEM_DOTS_ACROSS = 12,
  ITEM_LINES = 13,
  ITEM_DOT_FACTOR = 16,
  ITEM_PIXELS_ACROSS = 17,
  ITEM_PIXELS_DOWN = 18,
  ITEM_FLAG_22 = 22,
  ITEM_CUSTOM_WIDTH = 24,
  ITEM_CUSTOM_LENGTH = 25,
  ITEM_CUSTOM_RESERVED = 26,
  ITEM_DENSITY = 0xFF00,
};

// The printer's fixed tuning values, sent as 36 u16 in every job.
inline constexpr std::array<std::uint16_t, 36> kParameterBlock = {
    0,   81,  115, 110, 150, 122, 100, 150, 200, 100, 81,  100, 100, 100, 100, 100, 100, 100,
    100, 100, 100, 100, 100, 100, 120, 135, 150, 180, 200, 120, 150, 190, 350, 400, 100, 100};
inline constexpr std::size_t kParameterBlockSize = kParameterBlock.size() * 2;

// The JBIG bi-level image header, its parameters and the size of one data chunk.
inline constexpr std::size_t kJbigHeaderSize = 20;
inline constexpr std::uint32_t kJbigStripeLines = 128;  // L0
inline constexpr std::uint8_t kJbigOrder = 0x03;        // JBG_ILEAVE | JBG_SMID
inline constexpr std::uint8_t kJbigOptions = 0x5C;      // JBG_LRLTWO | JBG_TPDON | JBG_TPBON | JBG_DPON
inline constexpr std::size_t kJbigChunkSize = 65536;
// A final chunk is padded with zeros to the next multiple of this (a whole block when already aligned).
inline constexpr std::size_t kJbigPadding = 32;

inline constexpr std::size_t PaddedChunkSize(std::size_t remainder) {
  return remainder - remainder % kJbigPadding + kJbigPadding;
}

inline constexpr std::uint32_t ReadBigEndian32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}
inline constexpr std::uint16_t ReadBigEndian16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}
inline constexpr void PutBigEndian32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}
inline constexpr void PutBigEndian16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 8);
  p[1] = static_cast<std::uint8_t>(v);
}

// The JBIG bi-level image header of a page, as the encoder also writes it.
inline constexpr std::array<std::uint8_t, kJbigHeaderSize> MakeJbigHeader(std::uint32_t dotsAcross,
                                                                          std::uint32_t lines) {
  std::array<std::uint8_t, kJbigHeaderSize> header{};
  header[2] = 1;  // one plane; DL, D and the reserved byte stay 0
  PutBigEndian32(&header[4], dotsAcross);
  PutBigEndian32(&header[8], lines);
  PutBigEndian32(&header[12], kJbigStripeLines);
  header[18] = kJbigOrder;
  header[19] = kJbigOptions;
  return header;
}

}  // namespace korla::render
