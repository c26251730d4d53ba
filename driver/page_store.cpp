#include "driver/page_store.h"

#include <new>

namespace korla::render {

namespace {

// Copies the replay adds: the first collated copy already went out when the job sends at once.
int CopiesToReplay(const StoreSettings& settings) {
  if (!settings.CollatedCopies()) return 1;
  return static_cast<int>(settings.SendsAtOnce() ? settings.copies - 1 : settings.copies);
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

bool PageStore::Create() {
  Remove();
  if (pageFile_.Create(u"ps") && headerFile_.Create(u"head")) return true;
  Remove();
  return false;
}

bool PageStore::IsOpen() const { return pageFile_.IsOpen() && headerFile_.IsOpen(); }

void PageStore::Remove() {
  pageFile_.Remove();
  headerFile_.Remove();
  headerBytes_ = 0;
  headerSent_ = false;
  Empty();
}

void PageStore::Empty() {
  storedPageCount_ = 0;
  storedPageSizes_.fill(0);
  pageWritePosition_ = 0;
}

bool PageStore::AppendHeader(std::span<const std::uint8_t> piece) {
  if (!headerFile_.WriteAt(headerBytes_, piece)) return false;
  headerBytes_ += piece.size();
  return true;
}

bool PageStore::AppendPageData(std::span<const std::uint8_t> piece) {
  if (storedPageCount_ >= kMaxStoredPages || !pageFile_.WriteAt(pageWritePosition_, piece)) return false;
  pageWritePosition_ += piece.size();
  storedPageSizes_[static_cast<std::size_t>(storedPageCount_)] += static_cast<std::uint32_t>(piece.size());
  return true;
}

// A page that went only to the printer (the store not in use for it) takes no slot,
// so that the stored pages stay back to back for the replay.
void PageStore::FinishPage() {
  if (storedPageCount_ < kMaxStoredPages && storedPageSizes_[static_cast<std::size_t>(storedPageCount_)] != 0)
    ++storedPageCount_;
}

bool PageStore::ReleaseHeader(StreamSink& printer) {
  if (headerSent_ || headerBytes_ == 0) return true;
  try {
    std::vector<std::uint8_t> header(headerBytes_);
    if (!headerFile_.ReadAt(0, header) || !printer.WritePiece(PieceKind::Direct, header)) return false;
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
      if (!pageFile_.ReadAt(offsets[page], bytes) || !printer.WritePiece(PieceKind::Direct, bytes)) return false;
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
