/*
 * Keeps the built-in watermark entries and the user's list in the watermark settings store.
 * Entries 1 to 4 live in a process-wide array under a mutex: they are copied from BuiltInWatermark
 * at start and localised in place. Entry 0 comes from the no-watermark functions.
 * ReadWatermarkList seeds an empty store and returns terminated copies of every readable item,
 * while add, replace and sort write records back under their names. The name helpers compare Name
 * fields, skipping records of the caller's own Index.
 */
#include "ui/pages/watermark_list.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <string>

#include "ui/devmode/devmode_defaults.h"
#include "ui/devmode/fixed_text.h"
#include "ui/devmode/no_watermark.h"
#include "ui/lang/lang_string.h"
#include "ui/settings/settings_stores.h"

namespace korla::ui {
namespace {

constexpr UINT kNewNameId = 5025;
constexpr std::u16string_view kNewText = u"<New>";
constexpr int kBuiltInCount = 5;
constexpr std::size_t kListNameChars = 31;
constexpr int kMaxNameSuffix = 31;

// Built-in text entries 1 and 2 use their text as the name too, with Arial at size 114, turned 45
// degrees and centred.
WatermarkData TextEntry(SHORT index, std::u16string_view text) {
  WatermarkData w{};
  w.Index = index;
  w.Type = 1;
  CopyToField(w.Name, text);
  CopyToField(w.Text, text);
  CopyToField(w.Typeface, u"Arial");
  w.Size = 114;
  w.Transparent = 1;
  w.Angle = 45;
  w.Position = 5;
  w.FaceChosen = 1;
  w.PosX = 50;
  w.PosY = 50;
  w.Darkness = 1;
  return w;
}

// Both templates use Index 3. Only the text template gets a text, a typeface and centred offsets;
// the bitmap template gets Scale 100.
WatermarkData NewEntry(SHORT type) {
  WatermarkData w{};
  w.Index = 3;
  w.Type = type;
  CopyToField(w.Name, u"<New>");
  if (type == 1) {
    CopyToField(w.Text, u"<New>");
    CopyToField(w.Typeface, kDefaultTypeface);
    w.PosX = 50;
    w.PosY = 50;
  } else {
    w.Scale = 100;
  }
  w.Size = 72;
  w.Transparent = 1;
  w.Position = 5;
  w.FaceChosen = 1;
  w.Darkness = 1;
  return w;
}

// Built-in entries 1 to 4 of the process; entry 0 is the process's no-watermark entry.
std::mutex g_builtInLock;
// Filled from BuiltInWatermark(1..4) during static initialisation, so the entries hold the
// unlocalised "<New>" until LocalizeBuiltInWatermarks runs.
std::array<WatermarkData, kBuiltInCount - 1> g_builtIn = [] {
  std::array<WatermarkData, kBuiltInCount - 1> entries{};
  for (int i = 1; i < kBuiltInCount; ++i) entries[static_cast<std::size_t>(i - 1)] = BuiltInWatermark(i);
  return entries;
}();

std::u16string LanguageText(HMODULE language, UINT id) {
  WCHAR text[32];
  LoadLangString(language, id, text, 32);
  // Cut to 31 characters so the result fits a name field with its terminator.
  return std::u16string(FieldText(text).substr(0, kListNameChars));
}

template <std::size_t N>
void TerminateField(WCHAR (&field)[N]) {
  field[N - 1] = 0;
}

// A name the settings file can hold: no "," before "type" (which would end
// the name early) and no ">" when the name holds a word that makes ">" end
// the object's header.
std::u16string StorableName(std::u16string name) {
  // Only the comma is removed: "a,type" becomes "atype". The search resumes at the same place,
  // where the erase moved the next character.
  for (std::size_t at = name.find(u",type"); at != std::u16string::npos; at = name.find(u",type", at))
    name.erase(at, 1);
  // Every ">" goes once either word appears anywhere in the name.
  if (name.find(u"endobj") != std::u16string::npos || name.find(u"childobjs") != std::u16string::npos)
    std::erase(name, u'>');
  return name;
}

bool HasName(const std::vector<WatermarkData>& list, std::u16string_view name, std::optional<SHORT> ownIndex) {
  return std::any_of(list.begin(), list.end(), [&](const WatermarkData& r) {
    return FieldText(r.Name) == name && !(ownIndex && r.Index == *ownIndex);
  });
}

}  // namespace

WatermarkData BuiltInWatermark(int index) {
  switch (index) {
    case 0: return NoWatermarkEntry();
    case 1: return TextEntry(1, u"Confidential");
    case 2: return TextEntry(2, u"Watermark");
    case 3: return NewEntry(1);
    default: return NewEntry(2);
  }
}

void LocalizeBuiltInWatermarks(HMODULE language) {
  LocalizedNoWatermark(language);
  std::lock_guard lock(g_builtInLock);
  for (WatermarkData& entry : g_builtIn) {
    // Only fields still exactly "<New>" are replaced, so later calls leave localised text alone.
    if (FieldText(entry.Name) == kNewText) CopyToField(entry.Name, LanguageText(language, kNewNameId));
    if (FieldText(entry.Text) == kNewText) CopyToField(entry.Text, LanguageText(language, kNewNameId));
  }
}

WatermarkData LocalizedBuiltInWatermark(int index) {
  // An index out of range is clamped: -1 gives entry 0 and 9 gives entry 4.
  index = std::clamp(index, 0, kBuiltInCount - 1);
  if (index == 0) return ProcessNoWatermark();
  std::lock_guard lock(g_builtInLock);
  return g_builtIn[static_cast<std::size_t>(index - 1)];
}

void TerminateWatermarkTexts(WatermarkData& record) {
  TerminateField(record.Name);
  TerminateField(record.Text);
  TerminateField(record.Typeface);
  TerminateField(record.FileName);
}

std::vector<WatermarkData> ReadWatermarkList(HMODULE language) {
  CWatermarkStore store;
  // A count of zero or less resets the file and saves entries 0 to 2 under their names; entry 0 is
  // renamed for the language first.
  if (store.GetItemCount() <= 0) {
    store.ResetFile();
    for (int index = 0; index < 3; ++index) {
      WatermarkData entry = BuiltInWatermark(index);
      if (index == 0) CopyToField(entry.Name, NoWatermarkName(language));
      store.SaveItem(entry.Name, &entry, sizeof entry);
    }
  }
  NameList names;
  const INT count = store.EnumItems(names.Names, static_cast<INT>(kNameListSize));
  std::vector<WatermarkData> list;
  for (INT i = 0; i < count && i < static_cast<INT>(kNameListSize); ++i) {
    WatermarkData entry{};
    // Each enumerated name is terminated before it is used as a key. Items that fail to read are
    // skipped, so the list can be shorter than count.
    names.Names[i][kNameChars - 1] = 0;
    if (!store.ReadItem(names.Names[i], &entry, sizeof entry)) continue;
    TerminateWatermarkTexts(entry);
    list.push_back(entry);
  }
  return list;
}

SHORT NextWatermarkIndex(const std::vector<WatermarkData>& list) {
  // Indexes 0, 1, 2 and 7 give 8. Once the highest reaches kMaxWatermarkIndex, the lowest unused
  // index from 3 is taken; with all of 3 to 32 used, the result is highest + 1.
  SHORT highest = 0;
  for (const WatermarkData& r : list) highest = std::max(highest, r.Index);
  if (highest < kMaxWatermarkIndex) return static_cast<SHORT>(highest + 1);
  for (SHORT index = 3; index <= kMaxWatermarkIndex; ++index)
    if (std::none_of(list.begin(), list.end(), [index](const WatermarkData& r) { return r.Index == index; })) return index;
  return static_cast<SHORT>(highest + 1);
}

bool AddWatermark(const WatermarkData& record) {
  CWatermarkStore store;
  return store.SaveItem(record.Name, &record, sizeof record) != 0;
}

bool ReplaceWatermark(const WatermarkData& record, HMODULE language) {
  bool saved = false, found = false;
  for (const WatermarkData& stored : ReadWatermarkList(language)) {
    // Every record that shares the Index is saved over. The result is true only when one was found
    // and the last save succeeded.
    if (stored.Index != record.Index) continue;
    found = true;
    // Saved before the old item goes, so that a failed write loses nothing.
    CWatermarkStore store;
    saved = store.SaveItem(record.Name, &record, sizeof record) != 0;
    // The old item is deleted only when the name changed, since deleting under the same name would
    // remove the record just saved.
    if (saved && FieldText(stored.Name) != FieldText(record.Name)) store.DeleteItem(stored.Name);
  }
  return found && saved;
}

std::vector<WatermarkData> SortWatermarkStore(const std::vector<WatermarkData>& list) {
  std::vector<WatermarkData> sorted = list;
  // A stable sort keeps store order among records of equal Index.
  std::stable_sort(sorted.begin(), sorted.end(), [](const WatermarkData& a, const WatermarkData& b) { return a.Index < b.Index; });
  bool differs = false;
  // The store is rewritten only when some position holds a different Index after sorting.
  for (std::size_t i = 0; i < list.size(); ++i) differs = differs || sorted[i].Index != list[i].Index;
  if (differs) {
    CWatermarkStore store;
    for (const WatermarkData& record : sorted) store.SaveItem(record.Name, &record, sizeof record);
  }
  return sorted;
}

bool IsWatermarkNameTaken(std::u16string_view name, const std::vector<WatermarkData>& list,
                          std::optional<SHORT> ownIndex) {
  return HasName(list, name, ownIndex);
}

std::u16string MakeUniqueWatermarkName(std::u16string_view text, const std::vector<WatermarkData>& list,
                                       std::optional<SHORT> ownIndex) {
  const std::u16string base = StorableName(std::u16string(text));
  // A changed entry whose text matches its stored text keeps its stored name.
  if (ownIndex) {
    for (const WatermarkData& r : list)
      if (r.Index == *ownIndex && FieldText(r.Text) == text) return std::u16string(FieldText(r.Name));
  }
  for (const WatermarkData& r : list) {
    if ((ownIndex && r.Index == *ownIndex) || FieldText(r.Name) != base) continue;
    // Tries base~1 up to base~31, each cut to 31 characters, and returns the first that is free.
    // If none is free, or no record uses base, base itself, cut to 31, is returned.
    for (int n = 1; n <= kMaxNameSuffix; ++n) {
      std::u16string candidate = base + u"~";
      for (char c : std::to_string(n)) candidate += static_cast<char16_t>(c);
      candidate.resize(std::min(candidate.size(), kListNameChars));
      if (!HasName(list, candidate, ownIndex)) return candidate;
    }
  }
  return base.substr(0, kListNameChars);
}

}  // namespace korla::ui
