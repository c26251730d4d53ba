#include "ui/common/user_name_suffix.h"

#include <vector>

#include "platform/win32.h"
#include "ui/devmode/fixed_text.h"

namespace korla::ui {

void GetUserNameSuffix(WCHAR (&suffix)[kUserSuffixChars]) {
  suffix[0] = 0;
  DWORD size = 0;
  GetUserNameW(nullptr, &size);
  if (size == 0) return;
  std::vector<WCHAR> name(size + 1, 0);
  if (!GetUserNameW(name.data(), &size)) return;
  CopyToField(suffix, std::u16string_view(name.data()));
}

}  // namespace korla::ui
