#include "platform/spooler/info_buffer.h"

#include <cstring>
#include <string>

#include "platform/kernel/errors.h"

namespace korla::spooler {

void* InfoPacker::Place(const void* data, std::size_t size, std::size_t align) {
  used_ = (used_ + align - 1) / align * align;
  void* at = buffer_ && used_ + size <= capacity_ ? buffer_ + used_ : nullptr;
  if (at) std::memcpy(at, data, size);
  used_ += size;
  return at;
}

LPWSTR InfoPacker::String(std::u16string_view text) {
  std::u16string z(text);
  return static_cast<LPWSTR>(Place(z.c_str(), (z.size() + 1) * sizeof(WCHAR), sizeof(WCHAR)));
}

LPWSTR InfoPacker::MultiString(const std::vector<std::u16string>& texts) {
  std::u16string all;
  for (const auto& t : texts) all.append(t).push_back(u'\0');
  all.push_back(u'\0');
  return static_cast<LPWSTR>(Place(all.data(), all.size() * sizeof(WCHAR), sizeof(WCHAR)));
}

void* InfoPacker::Bytes(const std::vector<BYTE>& bytes) {
  if (bytes.empty()) return nullptr;
  return Place(bytes.data(), bytes.size(), 8);
}

BOOL PackRecords(LPBYTE buffer, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned, std::size_t recordSize,
                 std::size_t count, const std::function<void(InfoPacker&, BYTE*, std::size_t)>& fill) {
  if (pcReturned) *pcReturned = 0;
  if (!pcbNeeded) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<BYTE> scratch(recordSize);
  InfoPacker measure(nullptr, 0, recordSize * count);
  for (std::size_t i = 0; i < count; ++i) fill(measure, scratch.data(), i);
  const std::size_t needed = measure.used();
  *pcbNeeded = static_cast<DWORD>(needed);
  if (needed > cbBuf || (needed > 0 && !buffer)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  if (needed > 0) std::memset(buffer, 0, needed);
  InfoPacker packer(buffer, cbBuf, recordSize * count);
  for (std::size_t i = 0; i < count; ++i) fill(packer, buffer + i * recordSize, i);
  // The state may have grown between the passes (another process changed it).
  if (packer.used() > cbBuf) {
    *pcbNeeded = static_cast<DWORD>(packer.used());
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  if (pcReturned) *pcReturned = static_cast<DWORD>(count);
  return TRUE;
}

BOOL CopyTextOut(std::u16string_view text, LPBYTE buffer, DWORD size, LPDWORD needed) {
  const DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR));
  if (needed) *needed = bytes;
  if (!buffer || size < bytes) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, text.data(), text.size() * sizeof(WCHAR));
  reinterpret_cast<WCHAR*>(buffer)[text.size()] = u'\0';
  return TRUE;
}

}  // namespace korla::spooler
