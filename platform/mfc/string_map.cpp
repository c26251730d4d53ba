#include "platform/mfc/string_map.h"

#include "platform/kernel/text.h"

namespace {

POSITION ToPosition(const std::pair<const std::u16string, CObject*>& entry) {
  return reinterpret_cast<POSITION>(const_cast<std::pair<const std::u16string, CObject*>*>(&entry));
}

}  // namespace

BOOL CMapStringToOb::Lookup(LPCWSTR key, CObject*& value) const {
  const auto found = items_.find(std::u16string(korla::text::View(key)));
  if (found == items_.end()) return FALSE;
  value = found->second;
  return TRUE;
}

CObject*& CMapStringToOb::operator[](LPCWSTR key) { return items_[std::u16string(korla::text::View(key))]; }

BOOL CMapStringToOb::RemoveKey(LPCWSTR key) { return items_.erase(std::u16string(korla::text::View(key))) != 0; }

POSITION CMapStringToOb::GetStartPosition() const { return items_.empty() ? nullptr : ToPosition(*items_.begin()); }

void CMapStringToOb::GetNextAssoc(POSITION& pos, CString& key, CObject*& value) const {
  const auto& entry = *reinterpret_cast<const Items::value_type*>(pos);
  key = CString(std::u16string_view(entry.first));
  value = entry.second;
  auto next = items_.find(entry.first);
  ++next;
  pos = next == items_.end() ? nullptr : ToPosition(*next);
}
