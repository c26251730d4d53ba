// The caller's buffer of the Get/Enum calls: fixed records first, their
// strings and DEVMODEs behind them, and the two-call size protocol (a call
// with too small a buffer fails with ERROR_INSUFFICIENT_BUFFER and tells the
// size needed).
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/kernel/types.h"

namespace korla::spooler {

// Places the variable parts of the records; counts only while measuring
// (no buffer). Parts that would pass the capacity are counted, not written.
class InfoPacker {
 public:
  InfoPacker(BYTE* buffer, std::size_t capacity, std::size_t tailStart)
      : buffer_(buffer), capacity_(capacity), used_(tailStart) {}
  LPWSTR String(std::u16string_view text);
  // A NULL pointer for an empty text.
  LPWSTR StringOrNull(std::u16string_view text) { return text.empty() ? nullptr : String(text); }
  // A list of texts each ended by NUL, ended by one more NUL.
  LPWSTR MultiString(const std::vector<std::u16string>& texts);
  // A copy of a byte block aligned for its structure; NULL when empty.
  void* Bytes(const std::vector<BYTE>& bytes);
  std::size_t used() const { return used_; }

 private:
  void* Place(const void* data, std::size_t size, std::size_t align);
  BYTE* buffer_;
  std::size_t capacity_;
  std::size_t used_;
};

// Fills `count` records of `recordSize` bytes with `fill(packer, record, i)`.
// Sets *pcbNeeded (and *pcReturned when given) and the last error as the
// Windows calls do; FALSE with ERROR_INSUFFICIENT_BUFFER when cbBuf is short.
BOOL PackRecords(LPBYTE buffer, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned, std::size_t recordSize,
                 std::size_t count, const std::function<void(InfoPacker&, BYTE*, std::size_t)>& fill);

// Fills one record of type T.
template <class T, class Fill>
BOOL PackRecord(LPBYTE buffer, DWORD cbBuf, LPDWORD pcbNeeded, Fill fill) {
  return PackRecords(buffer, cbBuf, pcbNeeded, nullptr, sizeof(T), 1,
                     [&](InfoPacker& p, BYTE* r, std::size_t) { fill(p, *reinterpret_cast<T*>(r)); });
}

// Fills one record of type T per item.
template <class T, class Item, class Fill>
BOOL PackList(LPBYTE buffer, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned, const std::vector<Item>& items,
              Fill fill) {
  return PackRecords(buffer, cbBuf, pcbNeeded, pcReturned, sizeof(T), items.size(),
                     [&](InfoPacker& p, BYTE* r, std::size_t i) { fill(p, *reinterpret_cast<T*>(r), items[i]); });
}

// Copies a text with its NUL into a caller's buffer of *size bytes; sets
// *needed. FALSE with ERROR_INSUFFICIENT_BUFFER when it does not fit.
BOOL CopyTextOut(std::u16string_view text, LPBYTE buffer, DWORD size, LPDWORD needed);

}  // namespace korla::spooler
