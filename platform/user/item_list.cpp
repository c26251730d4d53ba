#include "platform/user/item_list.h"

#include <algorithm>
#include <cstring>

#include "platform/kernel/text.h"

namespace korla::user {

int ItemList::Add(std::u16string text) {
  auto at = items_.end();
  if (sorted_)
    at = std::upper_bound(items_.begin(), items_.end(), text,
                          [](const std::u16string& t, const Item& item) { return text::CompareNoCase(t, item.text) < 0; });
  at = items_.insert(at, Item{std::move(text), 0});
  return static_cast<int>(at - items_.begin());
}

int ItemList::Insert(int index, std::u16string text) {
  if (index < -1 || index > size()) return -1;
  auto at = index == -1 ? items_.end() : items_.begin() + index;
  at = items_.insert(at, Item{std::move(text), 0});
  return static_cast<int>(at - items_.begin());
}

bool ItemList::Remove(int index) {
  if (!Valid(index)) return false;
  items_.erase(items_.begin() + index);
  return true;
}

template <typename Test>
int ItemList::FindFrom(int start, Test test) const {
  int n = size();
  int first = Valid(start) ? start + 1 : 0;
  for (int step = 0; step < n; ++step) {
    int i = (first + step) % n;
    if (test(at(i))) return i;
  }
  return -1;
}

int ItemList::Find(int start, std::u16string_view wanted, bool exact) const {
  return FindFrom(start, [&](const Item& item) {
    std::u16string_view text = item.text;
    return exact ? text::EqualsNoCase(text, wanted)
                 : text.size() >= wanted.size() && text::EqualsNoCase(text.substr(0, wanted.size()), wanted);
  });
}

int ItemList::FindData(int start, LPARAM data) const {
  return FindFrom(start, [data](const Item& item) { return item.data == data; });
}

LRESULT ItemList::CopyText(int index, LPWSTR buffer) const {
  if (!Valid(index) || !buffer) return -1;
  if (!strings_) {
    std::memcpy(buffer, &at(index).data, sizeof(LPARAM));
    return sizeof(LPARAM);
  }
  const auto& text = at(index).text;
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = 0;
  return static_cast<LRESULT>(text.size());
}

LRESULT ItemList::Answer(ItemRequest request, WPARAM wParam, LPARAM lParam) {
  auto index = static_cast<int>(static_cast<INT>(wParam));
  auto given = [lParam] { return text::View(reinterpret_cast<LPCWSTR>(lParam)); };  // only where lParam is text
  switch (request) {
    case ItemRequest::kAdd:
    case ItemRequest::kInsert: {
      int added = request == ItemRequest::kAdd ? Add(strings_ ? std::u16string(given()) : u"")
                                               : Insert(index, strings_ ? std::u16string(given()) : u"");
      if (added >= 0 && !strings_) at(added).data = lParam;
      return added;
    }
    case ItemRequest::kCount: return size();
    case ItemRequest::kText: return CopyText(index, reinterpret_cast<LPWSTR>(lParam));
    case ItemRequest::kTextLength:
      if (!Valid(index)) return -1;
      return strings_ ? static_cast<LRESULT>(at(index).text.size()) : static_cast<LRESULT>(sizeof(LPARAM));
    case ItemRequest::kFind:
    case ItemRequest::kFindExact:
      if (!strings_) return FindData(index, lParam);
      return Find(index, given(), request == ItemRequest::kFindExact);
    case ItemRequest::kData: return Valid(index) ? at(index).data : -1;
    case ItemRequest::kSetData:
      if (!Valid(index)) return -1;
      at(index).data = lParam;
      return TRUE;
  }
  return -1;
}

}  // namespace korla::user
