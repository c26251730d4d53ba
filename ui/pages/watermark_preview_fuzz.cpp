// Arbitrary watermark records, as a DEVMODE or the settings file may hold
// them, and arbitrary bitmap-file bytes drawn through the preview into a
// memory DC: the first bytes are the record, the rest the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "platform/win32.h"
#include "ui/pages/watermark_bitmap.h"
#include "ui/pages/watermark_list.h"
#include "ui/pages/watermark_preview.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  WatermarkData record{};
  std::memcpy(&record, data, std::min(size, sizeof record));
  korla::ui::TerminateWatermarkTexts(record);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP page = CreateCompatibleBitmap(dc, 155, 163);
  HGDIOBJ old = SelectObject(dc, page);
  const RECT rect{2, 2, 153, 161};
  WatermarkData text = record;
  text.Type = 1;
  korla::ui::DrawWatermark(dc, POINT{4, 4}, rect, text);
  if (size > sizeof record) {
    const std::span<const BYTE> file(data + sizeof record, size - sizeof record);
    if (HBITMAP bitmap = korla::ui::DecodeWatermarkBitmap(file)) {
      korla::ui::DrawWatermarkBitmap(dc, rect, record, bitmap);
      DeleteObject(bitmap);
    }
  }
  SelectObject(dc, old);
  DeleteObject(page);
  DeleteDC(dc);
  return 0;
}
