// The driver's paper tables: the standard papers in their fixed order, their
// sizes at 600 dots per inch with margins, the language strings of their
// names, the paper sources, and the size of any paper code.
#pragma once

#include <array>
#include <cstddef>

#include "platform/kernel/types.h"
#include "ui/devmode/driver_devmode.h"

namespace korla::ui {

inline constexpr std::size_t kStandardPaperCount = 28;
// Codes from here up are the user's custom papers.
inline constexpr SHORT kFirstCustomPaperCode = 288;

// The standard papers; every paper list and capability answer follows this order.
inline constexpr std::array<SHORT, kStandardPaperCount> PaperCodes = {
    1, 9, 5, 13, 37, 27, 28, 20, 11, 43, 264, 263, 260, 266,
    70, 34, 7, 14, 269, 6, 31, 270, 271, 276, 277, 278, 279, 280};

// One row of a size table, in dots of 1/600 inch.
struct PaperSizeEntry {
  SHORT Code;
  SHORT Width, Length, Left, Top, Right, Bottom;
  SHORT LandscapeWidth, LandscapeLength, LandscapeLeft, LandscapeTop, LandscapeRight, LandscapeBottom;
};
static_assert(sizeof(PaperSizeEntry) == 26);

struct PaperMetrics {
  SHORT Width, Length, Left, Top, Right, Bottom;
};

struct StringIdEntry {
  SHORT Code;
  UINT StringId;
};

extern const std::array<PaperSizeEntry, kStandardPaperCount> PaperSizeTable;
extern const std::array<PaperSizeEntry, 11> ShortPaperSizeTable;
extern const std::array<StringIdEntry, kStandardPaperCount> PaperNameIds;
extern const std::array<StringIdEntry, 2> BinNameIds;

// The size table row of a standard paper, or null.
const PaperSizeEntry* FindPaperSize(SHORT code, bool shortTable = false);

// Dots of 1/600 inch in tenths of a millimetre, rounded.
inline SHORT DotsToTenthMm(int dots) { return static_cast<SHORT>((dots * 254 + 300) / 600); }

// The portrait size and margins of a paper. Custom codes take the size of
// the user's custom paper when `priv` is given and the store has it, else
// A4; a standard code without a row leaves `metrics` as it was. Always 0.
INT GetPaperMetrics(const PrivateDevmode* priv, SHORT code, INT unused, PaperMetrics* metrics, bool shortTable);

// The user's custom paper with that code, read from the custom-paper store.
bool FindCustomPaper(SHORT code, CustomPaperRecord* paper);

}  // namespace korla::ui
