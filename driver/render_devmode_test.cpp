#include "driver/render_devmode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "driver/device_info.h"
#include "driver/page_setup.h"
#include "driver/testing/devmode_builder.h"

namespace korla::render {
namespace {

using testing::DefaultDevmode;

// A DEVMODE in a block of exactly the size it claims, so that a read beyond it is caught.
class ExactBlock {
 public:
  ExactBlock(const DriverDevmode& record, WORD dmSize, WORD dmDriverExtra)
      : bytes_(std::make_unique<std::uint8_t[]>(dmSize + dmDriverExtra)), size_(dmSize + dmDriverExtra) {
    std::memcpy(bytes_.get(), &record, std::min<std::size_t>(size_, sizeof record));
    devmode().dmSize = dmSize;
    devmode().dmDriverExtra = dmDriverExtra;
  }
  DEVMODEW& devmode() { return *reinterpret_cast<DEVMODEW*>(bytes_.get()); }
  std::vector<std::uint8_t> Bytes() const { return {bytes_.get(), bytes_.get() + size_}; }

 private:
  std::unique_ptr<std::uint8_t[]> bytes_;
  std::size_t size_;
};

TEST(RenderDevmodeTest, OwnPrivateBlockIsReadAndRepairedInPlace) {
  DriverDevmode record = DefaultDevmode();
  record.Private.Zoom = 0;
  record.Private.MultipleUp = 3;
  record.Public.dmPaperSize = DMPAPER_USER;
  record.Public.dmPaperWidth = 700;
  ExactBlock block(record, sizeof(DEVMODEW), kPrivateDevmodeSize);

  const DriverDevmode taken = TakeDevmode(block.devmode());
  EXPECT_EQ(taken.Private.Zoom, 100);
  EXPECT_EQ(taken.Private.MultipleUp, 1);
  EXPECT_EQ(taken.Public.dmPaperWidth, 2100);

  DriverDevmode repaired;
  std::memcpy(&repaired, block.Bytes().data(), sizeof repaired);
  EXPECT_EQ(repaired.Private.Zoom, 100);
  EXPECT_EQ(repaired.Private.MultipleUp, 1);
  EXPECT_EQ(repaired.Public.dmPaperWidth, 2100);
}

TEST(RenderDevmodeTest, ForeignOrShortPrivateBlockIsNeitherReadNorWritten) {
  DriverDevmode record = DefaultDevmode();
  record.Private.Zoom = 50;
  record.Private.Thickness = 77;
  struct BlockCase {
    const char* name;
    DWORD signature;
    WORD dmSize, dmDriverExtra;
  };
  const BlockCase cases[] = {
      {"another driver's signature", 0x12345678, sizeof(DEVMODEW), kPrivateDevmodeSize},
      {"private block too short", kPrivateSignature, sizeof(DEVMODEW), 100},
      {"no private block", kPrivateSignature, sizeof(DEVMODEW), 0},
      {"public part of another size", kPrivateSignature, sizeof(DEVMODEW) - 8, kPrivateDevmodeSize},
  };
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(c.name);
    record.Private.Signature = c.signature;
    ExactBlock block(record, c.dmSize, c.dmDriverExtra);
    const std::vector<std::uint8_t> before = block.Bytes();
    const DriverDevmode taken = TakeDevmode(block.devmode());
    EXPECT_EQ(taken.Private.Zoom, 100);
    EXPECT_EQ(taken.Private.Signature, kPrivateSignature);
    EXPECT_EQ(block.Bytes(), before);
  }
}

TEST(RenderDevmodeTest, ShortPublicPartKeepsTheDefaultsBeyondIt) {
  DriverDevmode record = DefaultDevmode();
  record.Public.dmPaperSize = DMPAPER_LETTER;
  record.Public.dmMediaType = 7;
  // Ends after dmCollate: no form name, no media type.
  ExactBlock block(record, offsetof(DEVMODEW, dmFormName), 0);
  const DriverDevmode taken = TakeDevmode(block.devmode());
  EXPECT_EQ(taken.Public.dmPaperSize, DMPAPER_LETTER);
  EXPECT_NE(taken.Public.dmMediaType, 7u);
  EXPECT_EQ(taken.Public.dmSize, sizeof(DEVMODEW));
}

TEST(RenderDevmodeTest, ShortPublicPartIsRepairedOnlyWithinIt) {
  DriverDevmode record = DefaultDevmode();
  record.Public.dmPaperSize = DMPAPER_USER;
  record.Public.dmPaperWidth = 10;
  record.Public.dmPaperLength = 10;
  // Ends inside dmPaperWidth: the length is repaired in place, the width only in the copy.
  ExactBlock block(record, offsetof(DEVMODEW, dmPaperWidth) + 1, 0);
  const DriverDevmode taken = TakeDevmode(block.devmode());
  EXPECT_EQ(taken.Public.dmPaperLength, 2970);
  EXPECT_EQ(block.devmode().dmPaperLength, 2970);
  const std::vector<std::uint8_t> bytes = block.Bytes();
  EXPECT_EQ(bytes.size(), offsetof(DEVMODEW, dmPaperWidth) + 1);
}

TEST(RenderDevmodeTest, ZoomOfZeroNeverReachesTheGeometry) {
  DriverDevmode record = DefaultDevmode();
  record.Private.Zoom = 0;
  record.Public.dmScale = 0;
  ExactBlock block(record, sizeof(DEVMODEW), kPrivateDevmodeSize);
  const PageSetup setup = ReadPageSetup(TakeDevmode(block.devmode()));
  const GDIINFO info = MakeGdiInfo(setup);
  EXPECT_EQ(info.ulLogPixelsX, 600u);
  EXPECT_EQ(info.ulHorzSize, 200u);
}

}  // namespace
}  // namespace korla::render
