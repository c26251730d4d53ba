// Checks and clean-ups of the texts the pages read: numbers and names.
#pragma once

#include <string>
#include <string_view>

#include "platform/kernel/types.h"

namespace korla::ui {

// False when the text holds any of < > ( ) , ; ? : | \ / ' . " *
bool IsValidNameText(std::u16string_view text);
// Removes those characters.
void StripNameText(std::u16string& text);
// Removes spaces and ideographic spaces at both ends.
void TrimBlanks(std::u16string& text);
// Every character 0 to 9 (an empty text too).
bool IsDigitText(std::u16string_view text);
// Empty, or an optional "-" followed only by digits; "-" alone is not.
bool IsSignedIntegerText(std::u16string_view text);
// Characters after the first decimal separator ("," with the decimal comma).
int CountDecimals(std::u16string_view text);

}  // namespace korla::ui
