// Narrow (the *A functions') text to UTF-16 and back, in one place.
#pragma once

#include <string>
#include <string_view>

#include "platform/kernel/text.h"

namespace korla::kernel {

// Narrow strings are taken as UTF-8 until the ANSI code page conversion lands.
inline std::u16string Widen(std::string_view narrow) { return text::Utf8ToUtf16(narrow); }
inline std::u16string Widen(const char* narrow) { return narrow ? Widen(std::string_view(narrow)) : std::u16string(); }
inline std::string Narrow(std::u16string_view wide) { return text::Utf16ToUtf8(wide); }

}  // namespace korla::kernel
