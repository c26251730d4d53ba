// The stores of named records in the user's settings file: favorites and the
// current settings, custom papers and watermarks. A store keeps nothing: each
// operation opens the file, changes one section under "UIParam", writes the
// file when it changed it and closes it, all under the settings-file lock.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/kernel/types.h"
#include "ui/devmode/devmode_fields.h"
#include "ui/devmode/driver_devmode.h"

namespace korla::ui {

inline constexpr std::size_t kStoredSettingsSize = 5576;
inline constexpr INT kMaxStoreItems = 16;
inline constexpr std::size_t kItemNameMax = 32;
inline constexpr std::u16string_view kCustomPaperSection = u"cuspapersetting";
inline constexpr std::u16string_view kWatermarkSection = u"watermarksetting";

// The payload of a favorite and of the current settings.
struct StoredSettings {
  PrivateDevmode Private;
  DEVMODEW Public;
  BYTE Reserved[512];
};
static_assert(sizeof(StoredSettings) == kStoredSettingsSize);
static_assert(offsetof(StoredSettings, Public) == 4844 && offsetof(StoredSettings, Reserved) == 5064);

// What the favorites store saves from and reads into: the settings in effect
// (the context's two pointers) and the caller's own copies of both parts.
struct SettingsHolder {
  DevmodeFieldContext* Context;
  DEVMODEW* PublicCopy;
  PrivateDevmode* PrivateCopy;
};

inline constexpr std::size_t kNameListSize = 32;
inline constexpr std::size_t kNameChars = 64;
using NameBuffer = WCHAR[kNameChars];

// The name buffers the pages give EnumItems.
struct NameList {
  NameBuffer Names[kNameListSize] = {};
};
// Whether any of the 32 buffers equals the name (case counts; empty buffers
// take part).
bool NameListContains(const NameList& list, LPCWSTR name);

class CCfgStore {
 public:
  virtual ~CCfgStore() = default;
  virtual INT SaveItem(LPCWSTR name, const void* record, INT size) = 0;
  virtual INT DeleteItem(LPCWSTR name) = 0;
  virtual INT ReadItem(LPCWSTR name, void* record, INT size) = 0;
  virtual INT SaveCurrent(LPCWSTR name, const void* holder, INT size) = 0;
  virtual INT EnumItems(NameBuffer* names, INT count) = 0;
  virtual INT ResetFile() = 0;
  virtual INT GetItemCount() = 0;
  virtual INT GetMaxItemCount() = 0;
};

// Favorites ("savesetting") and the current settings ("cursetting"); the
// record is a SettingsHolder.
class CUIParamStore : public CCfgStore {
 public:
  INT SaveItem(LPCWSTR name, const void* holder, INT size) override;
  INT DeleteItem(LPCWSTR name) override;
  // Without a holder, tells only whether the item exists with the right size.
  INT ReadItem(LPCWSTR name, void* holder, INT size) override;
  INT SaveCurrent(LPCWSTR name, const void* holder, INT size) override;
  INT EnumItems(NameBuffer* names, INT count) override;
  INT ResetFile() override;
  INT GetItemCount() override { return EnumItems(nullptr, 0); }
  INT GetMaxItemCount() override { return kMaxStoreItems; }
};

// A store of plain records in one section, with the reset that adds all four
// sections.
class CRecordStore : public CCfgStore {
 public:
  INT SaveItem(LPCWSTR name, const void* record, INT size) override;
  INT DeleteItem(LPCWSTR name) override;
  INT ReadItem(LPCWSTR name, void* record, INT size) override;
  INT SaveCurrent(LPCWSTR, const void*, INT) override { return 0; }
  INT EnumItems(NameBuffer* names, INT count) override;
  INT ResetFile() override;
  INT GetItemCount() override { return EnumItems(nullptr, 0); }
  INT GetMaxItemCount() override { return kMaxStoreItems; }

 protected:
  // recordSize 0: the caller's size counts.
  CRecordStore(std::u16string_view section, INT recordSize) : section_(section), recordSize_(recordSize) {}

 private:
  INT SizeOf(INT callerSize) const { return recordSize_ ? recordSize_ : callerSize; }
  std::u16string_view section_;
  INT recordSize_;
};

// Custom papers ("cuspapersetting"); the record is a CustomPaperRecord.
class CCustomPaperStore : public CRecordStore {
 public:
  CCustomPaperStore() : CRecordStore(kCustomPaperSection, sizeof(CustomPaperRecord)) {}
};

// Watermarks ("watermarksetting"); the record is `size` bytes (a WatermarkData).
class CWatermarkStore : public CRecordStore {
 public:
  CWatermarkStore() : CRecordStore(kWatermarkSection, 0) {}
};

// Fills `list` with the names of the store's first items in file order,
// as many as the file counts and the list holds (its 32 buffers bound any
// count the file gives); the items past the 32nd stay in the file unlisted.
// Returns how many; none when the store lists fewer than its count says
// (a section header that counts more items than it holds, until a reset
// rewrites it with the true count).
std::optional<INT> ListItemNames(CCfgStore& store, NameList& list);

// The reset of the custom paper and watermark stores, for callers without a
// store object: repairs a damaged file and adds every missing section.
INT ResetSettingsFile();

}  // namespace korla::ui
