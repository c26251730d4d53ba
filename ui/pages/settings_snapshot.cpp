/*
 * Records the live values of a fixed set of settings from a UI data's public and private devmode,
 * then reports whether any of them differ. CompareSettings drives it. While the holder's
 * ComparePage is 0, each call takes the snapshot again. Once it is set, calls compare the snapshot
 * with the live values and grade the answer by whether the asking page is the compare page. The
 * watermark key is kept as a whole record compared byte by byte; every other key is kept as a
 * 16-bit value in a map.
 */
#include "ui/pages/settings_snapshot.h"

#include <cstring>
#include <new>

namespace korla::ui {
namespace {

// The watermark is not a 16-bit value, so this key is skipped in the map and handled through
// SettingsSnapshot::Watermark.
constexpr INT kWatermarkKey = 12;

// The live 16-bit value of a key in the UI data's current record.
SHORT LiveValue(const DriverUIData& data, INT key) {
  const DEVMODEW& pub = *data.Fields.Public;
  const PrivateDevmode& priv = *data.Fields.Private;
  switch (key) {
    case 0: return priv.Zoom;
    case 1: return pub.dmPaperSize;
    case 2: return pub.dmPaperWidth;
    case 3: return pub.dmPaperLength;
    case 4: return pub.dmDuplex;
    case 5: return pub.dmCopies;
    case 6: return pub.dmCollate;
    case 7: return priv.ReverseOrder;
    case 8: return pub.dmPrintQuality;
    // Only the low 16 bits of the media type are kept and compared.
    case 9: return static_cast<SHORT>(pub.dmMediaType & 0xFFFF);
    case 10: return priv.SourceTray;
    case 11: return priv.FeedOrient;
    case 13: return priv.MultipleUp;
    case 14: return priv.PageBorder;
    case 15: return priv.PageOrder;
    case 16: return pub.dmOrientation;
    case 17: return priv.Negative;
    case 18: return priv.TonerSavingMode;
    case 19: return priv.Rotate180;
    case 20: return priv.Mirror;
    // Key 21, and any key not listed above, reads the thickness.
    default: return priv.Thickness;
  }
}

}  // namespace

const SnapshotKey SnapshotKeys[kSnapshotKeyCount] = {
    {0, "option_scale"},       {1, "option_papersize"},   {2, "option_paperwidth"}, {3, "option_paperheight"},
    {4, "option_duplex"},      {5, "option_copies"},      {6, "option_collect"},    {7, "option_Opposite"},
    {8, "option_resolution"},  {9, "option_papermidea"},  {10, "option_source"},    {11, "option_feedOrient"},
    {12, "option_watermark"},  {13, "option_nup"},        {14, "option_border"},    {15, "option_order"},
    {16, "option_ImgOrient"},  {17, "option_negative"},   {18, "option_tonerSaving"}, {19, "option_rotate180"},
    {20, "option_mirror"},     {21, "option_Thickness"},
};

std::unique_ptr<SettingsSnapshot> CreateSnapshot(const DriverUIData* data) {
  // With nothrow a failed allocation yields null instead of throwing; CreateSnapshot then returns
  // null and nothing is taken.
  std::unique_ptr<SettingsSnapshot> snapshot(new (std::nothrow) SettingsSnapshot);
  if (snapshot) TakeSnapshot(snapshot.get(), data);
  return snapshot;
}

void TakeSnapshot(SettingsSnapshot* snapshot, const DriverUIData* data) {
  if (!snapshot || !data) return;
  snapshot->Data = data;
  // Clearing first means a retaken snapshot holds exactly the current keys and no values from the
  // earlier data.
  snapshot->Values.clear();
  for (const SnapshotKey& key : SnapshotKeys)
    if (key.Key != kWatermarkKey) snapshot->Values[key.Key] = LiveValue(*data, key.Key);
  snapshot->Watermark = data->Fields.Private->Watermark;
}

bool SettingsChanged(const SettingsSnapshot& snapshot) {
  // A snapshot never taken has no data and always answers unchanged.
  if (!snapshot.Data) return false;
  for (const SnapshotKey& key : SnapshotKeys) {
    if (key.Key == kWatermarkKey) {
      if (std::memcmp(&snapshot.Watermark, &snapshot.Data->Fields.Private->Watermark, sizeof(WatermarkData)) != 0)
        return true;
    } else if (snapshot.Values.at(key.Key) != LiveValue(*snapshot.Data, key.Key)) {
      return true;
    }
  }
  return false;
}

int CompareSettings(SnapshotHolder* holder, INT page, const DriverUIData* data) {
  // While no compare page is set, every call only (re)takes the snapshot and answers
  // kSnapshotTaken, whatever page asks.
  if (holder->ComparePage == 0) {
    if (holder->Snapshot)
      TakeSnapshot(holder->Snapshot.get(), data);
    else
      holder->Snapshot = CreateSnapshot(data);
    return kSnapshotTaken;
  }
  bool changed = false;
  // A holder without a snapshot skips both branches and answers unchanged.
  if (holder->Snapshot && holder->Snapshot->Data == data)
    changed = SettingsChanged(*holder->Snapshot);
  else if (holder->Snapshot)
    TakeSnapshot(holder->Snapshot.get(), data);
  // E.g. with ComparePage 3, page 3 with a change gets kChangedHere (4) and page 5 without one
  // gets kUnchangedElsewhere (2).
  if (page == holder->ComparePage) return changed ? kChangedHere : kUnchangedHere;
  return changed ? kChangedElsewhere : kUnchangedElsewhere;
}

}  // namespace korla::ui
