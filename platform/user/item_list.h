// The items of a list box or combo box: texts with their data, sorted when
// the control asks for it, found without regard to case. An owner-drawn
// control without strings keeps only data: the item messages' lParam is the
// data, and searching compares data.
#pragma once

#include <string>
#include <vector>

#include "platform/user/user_types.h"

namespace korla::user {

// Posted by the automation to a list or combo box: a person picks item wParam
// with the mouse, with the notifications that brings.
inline constexpr UINT kChooseItemMessage = 0x03F2;

// The item messages a list box and a combo box share, by what they ask.
enum class ItemRequest { kAdd, kInsert, kCount, kText, kTextLength, kFind, kFindExact, kData, kSetData };

class ItemList {
 public:
  struct Item {
    std::u16string text;
    LPARAM data = 0;
    UINT height = 0;  // of an item of a variable owner-drawn control
  };

  explicit ItemList(bool sorted, bool strings = true) : sorted_(sorted), strings_(strings) {}
  // Adds at the end (or in sorted place); the new index.
  int Add(std::u16string text);
  // Inserts at `index` (-1: at the end); the new index, or -1.
  int Insert(int index, std::u16string text);
  bool Remove(int index);
  void Clear() { items_.clear(); }
  // The first item from after `start` (-1: from the top), wrapping, whose
  // text begins with `prefix` or, when exact, equals it; -1 when none.
  int Find(int start, std::u16string_view text, bool exact) const;
  // The first item from after `start`, wrapping, with this data; -1 when none.
  int FindData(int start, LPARAM data) const;
  int size() const { return static_cast<int>(items_.size()); }
  bool Valid(int index) const { return index >= 0 && index < size(); }
  Item& at(int index) { return items_[static_cast<std::size_t>(index)]; }
  const Item& at(int index) const { return items_[static_cast<std::size_t>(index)]; }
  // Copies an item's text into a caller's buffer; its length, or -1. Without
  // strings the buffer gets the item's data and the answer is its size.
  LRESULT CopyText(int index, LPWSTR buffer) const;
  // Answers an item message with its wParam and lParam; -1 (LB_ERR, CB_ERR) on failure.
  LRESULT Answer(ItemRequest request, WPARAM wParam, LPARAM lParam);

 private:
  // The first item from after `start` (-1: from the top), wrapping, that
  // passes `test`; -1 when none.
  template <typename Test>
  int FindFrom(int start, Test test) const;

  bool sorted_;
  bool strings_;
  std::vector<Item> items_;
};

}  // namespace korla::user
