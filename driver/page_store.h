// The page store: collated copies, reverse order and manual duplex need the
// finished pages again at the end of the job, so the stream of such a job is
// kept in two temporary files — the job header in a header store, the pages
// back to back in a page store with a table of page sizes — and replayed to
// the printer in the order the settings ask for.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "driver/stream_writer.h"
#include "driver/temp_file.h"

namespace korla::render {

inline constexpr int kMaxStoredPages = 3000;

// The job settings that decide whether and how pages are stored.
struct StoreSettings {
  bool collate = false;
  std::uint32_t copies = 1;
  bool reverseOrder = false;
  std::uint32_t manualDuplexMode = 0;  // 1 or 2: two passes with a pause between them

  bool operator==(const StoreSettings&) const = default;
  bool CollatedCopies() const { return collate && copies > 1; }
  bool ManualDuplex() const { return manualDuplexMode == 1 || manualDuplexMode == 2; }
  bool UsesStore() const { return CollatedCopies() || reverseOrder || ManualDuplex(); }
  // The first copy goes to the printer while it is printed; replay adds the others.
  bool SendsAtOnce() const { return CollatedCopies() && !reverseOrder && !ManualDuplex(); }
};

// True when a job that used the store under `before` must have it replayed
// before it goes on under `after`: any change of a store setting counts, so
// that no stored page is left behind.
bool StoreMustBeReplayed(const StoreSettings& before, const StoreSettings& after);

enum class ReplayPass { AllPages = 1, Fronts = 2, Backs = 3 };

// Indexes of the stored pages, in the order one pass sends them, for `n` stored pages.
std::vector<int> ReplayOrder(int n, const StoreSettings& settings, ReplayPass pass);

class PageStore {
 public:
  // Creates both files in the user's own temporary folder; false when no
  // folder, name or file can be had (nothing is left behind then).
  bool Create();
  bool IsOpen() const;
  // Closes and deletes both files and clears the store.
  void Remove();

  // Appends to the header store, or to the page being stored.
  bool AppendHeader(std::span<const std::uint8_t> piece);
  bool AppendPageData(std::span<const std::uint8_t> piece);
  // The page being stored is complete; the next data start the next page.
  // A page of which nothing was stored takes no slot.
  void FinishPage();
  // The job header went to the printer as it was written.
  void MarkHeaderSent() { headerSent_ = true; }

  // Sends a stored job header that has not gone out yet, so that data sent
  // straight to the printer (pass-through) never lands ahead of it.
  bool ReleaseHeader(StreamSink& printer);

  // Replays the store: all pages, or the fronts, a pause record and the
  // backs of a manual-duplex job. The store is emptied afterwards.
  bool Replay(StreamSink& printer, const StoreSettings& settings);
  bool ReplayPages(StreamSink& printer, const StoreSettings& settings, ReplayPass pass);

  int StoredPageCount() const { return storedPageCount_; }
  std::uint32_t StoredPageSize(int page) const { return storedPageSizes_.at(page); }
  const std::u16string& PageStorePath() const { return pageFile_.path(); }
  const std::u16string& HeaderStorePath() const { return headerFile_.path(); }

 private:
  void Empty();

  // Moving the store hands the open files to the next device state; dropping it deletes them.
  TempFile pageFile_;
  TempFile headerFile_;
  std::uint64_t headerBytes_ = 0;
  int storedPageCount_ = 0;
  std::array<std::uint32_t, kMaxStoredPages> storedPageSizes_{};
  std::uint64_t pageWritePosition_ = 0;
  bool headerSent_ = false;
};

// Routes the pieces of a job that uses the store: the job header to the
// header store, page data to the page store, and each also to the printer
// when the job sends its first copy at once; everything else, and every piece
// of a job without store, straight to the printer.
class StoreSink : public StreamSink {
 public:
  StoreSink(PageStore& store, StreamSink& printer, const StoreSettings& settings)
      : store_(store), printer_(printer), settings_(settings) {}
  bool WritePiece(PieceKind kind, std::span<const std::uint8_t> piece) override;

 private:
  PageStore& store_;
  StreamSink& printer_;
  StoreSettings settings_;
};

}  // namespace korla::render
