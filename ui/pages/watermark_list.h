// The user's watermark list in the settings file, seeded with the built-in
// entries when it is empty.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/types.h"
#include "ui/devmode/driver_devmode.h"

namespace korla::ui {

// Built-in entry `index` (0 no watermark, 1 and 2 the text entries, 3 and 4
// the templates of new text and bitmap entries), not localised.
WatermarkData BuiltInWatermark(int index);

// Localises the process's built-in entries once: the no-watermark name
// (string 146) and the new entries' "<New>" (string 5025).
void LocalizeBuiltInWatermarks(HMODULE language);
// The process's built-in entry `index`, localised when that has happened.
WatermarkData LocalizedBuiltInWatermark(int index);

// Terminates every text of a record at its field's last character.
void TerminateWatermarkTexts(WatermarkData& record);

// Every stored watermark in store order; an empty store first gets built-in
// entries 0, 1 and 2, entry 0 under the language's name for it.
std::vector<WatermarkData> ReadWatermarkList(HMODULE language);

inline constexpr SHORT kMaxWatermarkIndex = 32;
// The highest Index + 1, or the lowest free Index from 3 when that would
// pass the DEVMODE's limit.
SHORT NextWatermarkIndex(const std::vector<WatermarkData>& list);
// Saves the record under its name; true when the store saved it.
bool AddWatermark(const WatermarkData& record);
// Replaces every stored record of the same Index by this one; false when
// none had it.
bool ReplaceWatermark(const WatermarkData& record, HMODULE language);
// The list sorted by Index; when the store's order differs, every record is
// saved again in sorted order, which puts it at the end of the store.
std::vector<WatermarkData> SortWatermarkStore(const std::vector<WatermarkData>& list);

// Whether a stored record other than those of `ownIndex` has that name.
bool IsWatermarkNameTaken(std::u16string_view name, const std::vector<WatermarkData>& list,
                          std::optional<SHORT> ownIndex);
// The list name of a text entry: the text, or the text with "~n" when
// another entry has that name; a changed entry whose text is unchanged keeps
// its name. At most 31 characters, holding nothing the settings file cannot.
std::u16string MakeUniqueWatermarkName(std::u16string_view text, const std::vector<WatermarkData>& list,
                                       std::optional<SHORT> ownIndex);

}  // namespace korla::ui
