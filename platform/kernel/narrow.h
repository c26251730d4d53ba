// Narrow (the *A functions') text to UTF-16 and back, in one place: the
// machine's ANSI code page.
#pragma once

#include <string>
#include <string_view>

#include "platform/kernel/codepage.h"

namespace korla::kernel {

inline std::u16string Widen(std::string_view narrow) { return text::FromAnsi(narrow); }
inline std::u16string Widen(const char* narrow) { return narrow ? Widen(std::string_view(narrow)) : std::u16string(); }
inline std::string Narrow(std::u16string_view wide) { return text::ToAnsi(wide); }

}  // namespace korla::kernel
