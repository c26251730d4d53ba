// The calling user's name as it is appended to per-user printer data names.
#pragma once

#include "platform/kernel/types.h"

namespace korla::ui {

inline constexpr int kUserSuffixChars = 32;

// The user name cut to 31 characters; empty when it cannot be read.
void GetUserNameSuffix(WCHAR (&suffix)[kUserSuffixChars]);

}  // namespace korla::ui
