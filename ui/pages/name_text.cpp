/*
 * Checks and cleans the name and number texts the pages read. One set of forbidden characters
 * serves both the validity test and the stripping. Blanks are trimmed at both ends. The number
 * checks work on the UTF-16 text directly.
 */
#include "ui/pages/name_text.h"

#include <algorithm>

#include "ui/lang/language_table.h"

namespace korla::ui {
namespace {

constexpr std::u16string_view kForbidden = u"<>(),;?:|\\/'.\"*";

bool IsBlank(char16_t c) { return c == u' ' || c == u'\u3000'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

bool IsValidNameText(std::u16string_view text) { return text.find_first_of(kForbidden) == std::u16string_view::npos; }

void StripNameText(std::u16string& text) {
  std::erase_if(text, [](char16_t c) { return kForbidden.find(c) != std::u16string_view::npos; });
}

void TrimBlanks(std::u16string& text) {
  const auto first = std::find_if_not(text.begin(), text.end(), IsBlank);
  const auto last = std::find_if_not(text.rbegin(), text.rend(), IsBlank).base();
  // For a text of blanks only, first reaches the end and last reaches the beginning, so first <
  // last fails and the text becomes empty.
  text = first < last ? std::u16string(first, last) : std::u16string();
}

bool IsDigitText(std::u16string_view text) { return std::all_of(text.begin(), text.end(), IsDigit); }

bool IsSignedIntegerText(std::u16string_view text) {
  if (text.empty()) return true;
  if (text.front() == u'-') text.remove_prefix(1);
  return !text.empty() && IsDigitText(text);
}

int CountDecimals(std::u16string_view text) {
  const auto separator = text.find(UsesDecimalComma() ? u',' : u'.');
  // A separator at position 0 counts no decimals, so ".5" gives 0, while "1.25" gives 4 - 1 - 1 =
  // 2.
  if (separator == std::u16string_view::npos || separator == 0) return 0;
  return static_cast<int>(text.size() - separator - 1);
}

}  // namespace korla::ui
