// Texts in fixed-size fields of stored records.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "platform/kernel/types.h"

namespace korla::ui {

// Copies text into a field of `capacity` characters, cut to capacity - 1 and
// always terminated; the rest of the field is left as it was.
inline void CopyToField(WCHAR* field, std::size_t capacity, std::u16string_view text) {
  if (capacity == 0) return;
  std::size_t n = std::min(text.size(), capacity - 1);
  std::copy_n(text.data(), n, field);
  field[n] = 0;
}

template <std::size_t N>
void CopyToField(WCHAR (&field)[N], std::u16string_view text) {
  CopyToField(field, N, text);
}

// The text of a field up to its first zero, or the whole field when it has none.
template <std::size_t N>
std::u16string_view FieldText(const WCHAR (&field)[N]) {
  return std::u16string_view(field, std::find(field, field + N, u'\0') - field);
}

}  // namespace korla::ui
