// What the paper and quality page allows for a paper and a medium: which
// papers are fed by hand only, which may be printed on both sides, how a
// source maps to the public bin, and how a custom paper is labelled.
#pragma once

#include <string>
#include <string_view>

#include "platform/kernel/types.h"
#include "ui/devmode/driver_devmode.h"
#include "ui/paper/paper_tables.h"

namespace korla::ui {

inline constexpr SHORT kPlainMedia = 1;
inline constexpr SHORT kHandFeedTray = 1;

// Envelopes and the postcard: only the hand feed takes them.
bool IsHandFeedPaper(int code);
// Two-sided printing on plain paper of this size.
bool AllowsTwoSided(int code);
// Media that cannot be chosen while two-sided printing is on.
bool IsOneSidedMedia(int media);
// The papers whose source tip names the hand feed.
bool TipsHandFeed(int code);
// The public dmDefaultSource of a tray (0 automatic, 1 hand feed, 2 upper);
// 0 for any other tray, which leaves the bin as it is.
SHORT SourceBinOf(int tray);

// A custom paper's name followed by its size in the unit it was entered in,
// e.g. "Card(8.50 × 11.00 in)".
std::u16string CustomPaperLabel(const CustomPaperRecord& paper, std::u16string_view unitWord, bool decimalComma);

}  // namespace korla::ui
