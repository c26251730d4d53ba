#include "driver/page_store.h"

#include <new>
#include <utility>

#include "platform/kernel/files.h"
#include "platform/kernel/handles.h"

namespace korla::render {

namespace {

// Copies the replay adds: the first collated copy already went out when the job sends at once.
int CopiesToReplay(const StoreSettings& settings) {
  if (!settings.CollatedCopies()) return 1;
  return static_cast<int>(settings.SendsAtOnce() ? settings.copies - 1 : settings.copies);
}

// A new empty file in the user's temporary folder; null (and no file left) on failure.
HANDLE CreateStoreFile(const char16_t* prefix, std::u16string& path) {
  WCHAR folder[MAX_PATH];
  const DWORD length = GetTempPathW(MAX_PATH, folder);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  WCHAR name[MAX_PATH];
  if (GetTempFileNameW(folder, prefix, 0, name) == 0) return nullptr;
  const HANDLE file = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DeleteFileW(name);
    return nullptr;
  }
  path = name;
  return file;
}

void CloseAndDelete(HANDLE& file, std::u16string& path) {
  if (file) CloseHandle(file);
  if (!path.empty()) DeleteFileW(path.c_str());
  file = nullptr;
  path.clear();
}

bool Seek(HANDLE file, std::uint64_t offset, DWORD method) {
  LARGE_INTEGER distance{};
  distance.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(file, distance, nullptr, method) != FALSE;
}

bool WriteAll(HANDLE file, std::span<const std::uint8_t> piece) {
  DWORD written = 0;
  return WriteFile(file, piece.data(), static_cast<DWORD>(piece.size()), &written, nullptr) && written == piece.size();
}

}  // namespace

bool StoreMustBeReplayed(const StoreSettings& before, const StoreSettings& after) {
  return before.UsesStore() && before != after;
}

std::vector<int> ReplayOrder(int n, const StoreSettings& settings, ReplayPass pass) {
  std::vector<int> order;
  const int step = pass == ReplayPass::AllPages ? 1 : 2;
  for (int copy = 0; copy < CopiesToReplay(settings); ++copy) {
    for (int p = 0; p < n; p += step) {
      // Reversed manual duplex: the fronts from the last to the first, then
      // the backs in their natural order, so that every page is printed once.
      if (pass == ReplayPass::Fronts)
        order.push_back(settings.reverseOrder ? n - 2 - p : p);
      else if (pass == ReplayPass::Backs)
        order.push_back(settings.reverseOrder ? p + 1 : n - 1 - p);
      else
        order.push_back(settings.reverseOrder ? n - 1 - p : p);
    }
  }
  return order;
}

PageStore::PageStore(PageStore&& other) noexcept { *this = std::move(other); }

PageStore& PageStore::operator=(PageStore&& other) noexcept {
  if (this == &other) return *this;
  Remove();
  pageFile_ = std::exchange(other.pageFile_, nullptr);
  headerFile_ = std::exchange(other.headerFile_, nullptr);
  pagePath_ = std::exchange(other.pagePath_, {});
  headerPath_ = std::exchange(other.headerPath_, {});
  storedPageCount_ = std::exchange(other.storedPageCount_, 0);
  storedPageSizes_ = std::exchange(other.storedPageSizes_, {});
  pageWritePosition_ = std::exchange(other.pageWritePosition_, 0);
  headerSent_ = std::exchange(other.headerSent_, false);
  return *this;
}

bool PageStore::Create() {
  Remove();
  pageFile_ = CreateStoreFile(u"ps", pagePath_);
  headerFile_ = CreateStoreFile(u"head", headerPath_);
  if (pageFile_ && headerFile_) return true;
  Remove();
  return false;
}

bool PageStore::IsOpen() const { return pageFile_ && headerFile_; }

void PageStore::Remove() {
  CloseAndDelete(pageFile_, pagePath_);
  CloseAndDelete(headerFile_, headerPath_);
  Empty();
  headerSent_ = false;
}

void PageStore::Empty() {
  storedPageCount_ = 0;
  storedPageSizes_.fill(0);
  pageWritePosition_ = 0;
}

bool PageStore::AppendHeader(std::span<const std::uint8_t> piece) {
  return headerFile_ && Seek(headerFile_, 0, FILE_END) && WriteAll(headerFile_, piece);
}

bool PageStore::AppendPageData(std::span<const std::uint8_t> piece) {
  if (!pageFile_ || storedPageCount_ >= kMaxStoredPages) return false;
  if (!Seek(pageFile_, pageWritePosition_, FILE_BEGIN) || !WriteAll(pageFile_, piece)) return false;
  pageWritePosition_ += piece.size();
  storedPageSizes_[static_cast<std::size_t>(storedPageCount_)] += static_cast<std::uint32_t>(piece.size());
  return true;
}

void PageStore::FinishPage() {
  if (storedPageCount_ < kMaxStoredPages) ++storedPageCount_;
}

bool PageStore::ReadAt(HANDLE file, std::uint64_t offset, std::vector<std::uint8_t>& bytes) const {
  DWORD read = 0;
  return Seek(file, offset, FILE_BEGIN) &&
         ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) && read == bytes.size();
}

bool PageStore::ReleaseHeader(StreamSink& printer) {
  if (headerSent_ || !headerFile_) return true;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(headerFile_, &size)) return false;
  if (size.QuadPart == 0) return true;  // no header written yet
  try {
    std::vector<std::uint8_t> header(static_cast<std::size_t>(size.QuadPart));
    if (!ReadAt(headerFile_, 0, header) || !printer.WritePiece(PieceKind::Direct, header)) return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  headerSent_ = true;
  return true;
}

bool PageStore::Replay(StreamSink& printer, const StoreSettings& settings) {
  if (!settings.ManualDuplex()) return ReplayPages(printer, settings, ReplayPass::AllPages);
  return ReplayPages(printer, settings, ReplayPass::Fronts) && WriteDuplexPause(printer) &&
         ReplayPages(printer, settings, ReplayPass::Backs);
}

bool PageStore::ReplayPages(StreamSink& printer, const StoreSettings& settings, ReplayPass pass) {
  if (!IsOpen()) return false;
  int n = 0;
  while (n < kMaxStoredPages && storedPageSizes_[static_cast<std::size_t>(n)] != 0) ++n;
  if (n == 0 || !ReleaseHeader(printer)) return false;
  std::vector<std::uint64_t> offsets(static_cast<std::size_t>(n) + 1, 0);
  for (int page = 0; page < n; ++page) offsets[page + 1] = offsets[page] + storedPageSizes_[page];
  try {
    std::vector<std::uint8_t> bytes;
    for (const int page : ReplayOrder(n, settings, pass)) {
      if (page < 0 || page >= n) continue;  // the missing back of an odd reversed count
      bytes.resize(storedPageSizes_[page]);
      if (!ReadAt(pageFile_, offsets[page], bytes) || !printer.WritePiece(PieceKind::Direct, bytes)) return false;
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (pass != ReplayPass::Fronts) Empty();
  return true;
}

bool StoreSink::WritePiece(PieceKind kind, std::span<const std::uint8_t> piece) {
  if (settings_.UsesStore() && kind != PieceKind::Direct) {
    const bool stored = kind == PieceKind::JobHeader ? store_.AppendHeader(piece) : store_.AppendPageData(piece);
    if (!stored) return false;
    if (!settings_.SendsAtOnce()) return true;
  }
  if (kind == PieceKind::JobHeader) {
    // The header must be out before any page or pass-through data reach the printer.
    if (!printer_.WritePiece(kind, piece)) return false;
    store_.MarkHeaderSent();
    return true;
  }
  return printer_.WritePiece(kind, piece);
}

}  // namespace korla::render
