// The settings snapshot: 22 key settings of the record as they were when a
// favorite was chosen (or the main page started), and whether any of them
// has changed since.
#pragma once

#include <map>
#include <memory>

#include "ui/dll/ui_data.h"

namespace korla::ui {

struct SnapshotKey {
  INT Key;
  char Name[32];
};
inline constexpr int kSnapshotKeyCount = 22;
extern const SnapshotKey SnapshotKeys[kSnapshotKeyCount];

struct SettingsSnapshot {
  const DriverUIData* Data = nullptr;  // the UI data it was last taken from
  std::map<INT, SHORT> Values;         // every key but the watermark's
  WatermarkData Watermark{};
};

// Answers of CompareSettings.
inline constexpr int kSnapshotTaken = 0;
inline constexpr int kChangedElsewhere = 1;
inline constexpr int kUnchangedElsewhere = 2;
inline constexpr int kChangedHere = 4;
inline constexpr int kUnchangedHere = 8;

struct SnapshotHolder {
  INT ComparePage = 0;  // 0: the next comparison takes the snapshot
  std::unique_ptr<SettingsSnapshot> Snapshot;
};

std::unique_ptr<SettingsSnapshot> CreateSnapshot(const DriverUIData* data);
void TakeSnapshot(SettingsSnapshot* snapshot, const DriverUIData* data);
bool SettingsChanged(const SettingsSnapshot& snapshot);
// A holder without a snapshot answers unchanged; a snapshot of another UI
// data is taken afresh from this one and answers unchanged.
int CompareSettings(SnapshotHolder* holder, INT page, const DriverUIData* data);

}  // namespace korla::ui
