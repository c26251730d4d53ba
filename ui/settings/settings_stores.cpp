#include "ui/settings/settings_stores.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "ui/devmode/fixed_text.h"
#include "ui/settings/cfg_file.h"
#include "ui/settings/settings_lock.h"

namespace korla::ui {
namespace {

constexpr std::u16string_view kUIParam = u"UIParam";
constexpr std::u16string_view kFavorites = u"savesetting";
constexpr std::u16string_view kCurrent = u"cursetting";

// At most 31 characters of a name reach the file: a name of 32 loses its
// last character; a longer one is refused.
bool ItemName(LPCWSTR name, std::u16string& item) {
  if (!name) return false;
  std::u16string_view view(name);
  if (view.size() > kItemNameMax) return false;
  if (view.size() == kItemNameMax) view.remove_suffix(1);
  item = view;
  return true;
}

// Runs `operation(section, changed)` on one section of the file, under the
// lock; writes the file when the operation changed it.
template <class Operation>
INT WithSection(std::u16string_view sectionName, Operation&& operation) {
  SettingsFileLock lock;
  WCHAR path[MAX_PATH];
  GetSettingsFilePath(path);
  auto file = OpenCfgFile(path);
  if (!file) return 0;
  CfgObject* section = FindCfgChild(FindCfgChild(file->Root.get(), kUIParam), sectionName);
  if (!section) return 0;
  bool changed = false;
  INT result = operation(*section, changed);
  if (changed && !WriteCfgFile(*file)) return 0;
  return result;
}

// Replaces the item of that name by a new one at the end of the section.
INT SaveIn(std::u16string_view sectionName, LPCWSTR name, const void* bytes, INT length) {
  std::u16string item;
  if (!ItemName(name, item) || !bytes) return 0;
  return WithSection(sectionName, [&](CfgObject& section, bool& changed) -> INT {
    DeleteCfgChild(&section, item);
    changed = AddCfgChild(&section, item, kCfgTypeBinary, bytes, length) != nullptr;
    return changed ? 1 : 0;
  });
}

INT DeleteIn(std::u16string_view sectionName, LPCWSTR name) {
  std::u16string item;
  if (!ItemName(name, item)) return 0;
  return WithSection(sectionName, [&](CfgObject& section, bool& changed) -> INT {
    changed = DeleteCfgChild(&section, item);
    return changed ? 1 : 0;
  });
}

// Copies the item's payload when it has exactly `length` bytes; `out` may be
// null to ask only whether it does.
INT ReadIn(std::u16string_view sectionName, LPCWSTR name, void* out, INT length) {
  std::u16string item;
  if (!ItemName(name, item)) return 0;
  return WithSection(sectionName, [&](CfgObject& section, bool&) -> INT {
    const CfgObject* found = FindCfgChild(&section, item);
    if (!found || found->PayloadLength != length || length <= 0) return 0;
    if (out) std::memcpy(out, found->Payload.data(), static_cast<std::size_t>(length));
    return 1;
  });
}

INT EnumIn(std::u16string_view sectionName, NameBuffer* names, INT count) {
  return WithSection(sectionName, [&](CfgObject& section, bool&) -> INT {
    if (!names) return section.ChildCount;
    std::vector<WCHAR*> buffers;
    for (INT i = 0; i < count; ++i) buffers.push_back(names[i]);
    return EnumCfgChildNames(&section, buffers.data(), count, kNameChars);
  });
}

INT ResetWith(std::initializer_list<std::u16string_view> sections) {
  SettingsFileLock lock;
  WCHAR path[MAX_PATH];
  GetSettingsFilePath(path);
  auto file = OpenCfgFile(path);
  if (!file) return 0;
  if (!FindCfgChild(file->Root.get(), kCfgVersionName)) {
    file.reset();
    DeleteFileW(path);
    file = OpenCfgFile(path);
    if (!file || !file->Root) return 0;
  }
  CfgObject* ui = FindCfgChild(file->Root.get(), kUIParam);
  if (!ui) ui = AddCfgChild(file->Root.get(), kUIParam, kCfgTypeNull, nullptr, 0);
  if (!ui) return 0;
  for (std::u16string_view section : sections)
    if (!FindCfgChild(ui, section) && !AddCfgChild(ui, section, kCfgTypeNull, nullptr, 0)) return 0;
  return WriteCfgFile(*file) ? 1 : 0;
}

// The StoredSettings of the settings in effect, or false when the holder has none.
bool BuildStoredSettings(const void* holder, StoredSettings& stored) {
  const auto* h = static_cast<const SettingsHolder*>(holder);
  if (!h || !h->Context || !h->Context->Private || !h->Context->Public) return false;
  std::memset(&stored, 0, sizeof stored);
  std::memcpy(&stored.Private, h->Context->Private, sizeof stored.Private);
  std::memcpy(&stored.Public, h->Context->Public, sizeof stored.Public);
  return true;
}

}  // namespace

bool NameListContains(const NameList& list, LPCWSTR name) {
  std::u16string_view wanted = name ? std::u16string_view(name) : std::u16string_view();
  for (const NameBuffer& buffer : list.Names)
    if (FieldText(buffer) == wanted) return true;
  return false;
}

std::optional<INT> ListItemNames(CCfgStore& store, NameList& list) {
  const INT wanted = std::clamp<INT>(store.GetItemCount(), 0, static_cast<INT>(kNameListSize));
  if (store.EnumItems(list.Names, wanted) != wanted) return std::nullopt;
  return wanted;
}

INT CUIParamStore::SaveItem(LPCWSTR name, const void* holder, INT) {
  StoredSettings stored;
  if (!BuildStoredSettings(holder, stored)) return 0;
  return SaveIn(kFavorites, name, &stored, sizeof stored);
}

INT CUIParamStore::DeleteItem(LPCWSTR name) { return DeleteIn(kFavorites, name); }

INT CUIParamStore::ReadItem(LPCWSTR name, void* holder, INT) {
  auto* h = static_cast<SettingsHolder*>(holder);
  if (!h) return ReadIn(kFavorites, name, nullptr, kStoredSettingsSize);
  if (!h->Context || !h->PublicCopy || !h->PrivateCopy) return 0;
  StoredSettings stored;
  if (!ReadIn(kFavorites, name, &stored, kStoredSettingsSize)) return 0;
  std::memcpy(h->PrivateCopy, &stored.Private, sizeof stored.Private);
  std::memcpy(h->PublicCopy, &stored.Public, sizeof stored.Public);
  h->Context->Private = h->PrivateCopy;
  h->Context->Public = h->PublicCopy;
  return 1;
}

INT CUIParamStore::SaveCurrent(LPCWSTR name, const void* holder, INT) {
  std::u16string item;
  StoredSettings stored;
  if (!ItemName(name, item) || !BuildStoredSettings(holder, stored)) return 0;
  return WithSection(kCurrent, [&](CfgObject& section, bool& changed) -> INT {
    if (!section.Children.empty()) {
      section.Children.pop_back();
      --section.ChildCount;
    }
    changed = AddCfgChild(&section, item, kCfgTypeBinary, &stored, sizeof stored) != nullptr;
    return changed ? 1 : 0;
  });
}

INT CUIParamStore::EnumItems(NameBuffer* names, INT count) { return EnumIn(kFavorites, names, count); }
INT CUIParamStore::ResetFile() { return ResetWith({kFavorites, kCurrent, kCustomPaperSection}); }

INT CRecordStore::SaveItem(LPCWSTR name, const void* record, INT size) {
  return SizeOf(size) > 0 ? SaveIn(section_, name, record, SizeOf(size)) : 0;
}
INT CRecordStore::DeleteItem(LPCWSTR name) { return DeleteIn(section_, name); }
INT CRecordStore::ReadItem(LPCWSTR name, void* record, INT size) {
  return record ? ReadIn(section_, name, record, SizeOf(size)) : 0;
}
INT CRecordStore::EnumItems(NameBuffer* names, INT count) { return EnumIn(section_, names, count); }
INT CRecordStore::ResetFile() { return ResetSettingsFile(); }

INT ResetSettingsFile() { return ResetWith({kFavorites, kCurrent, kCustomPaperSection, kWatermarkSection}); }

}  // namespace korla::ui
