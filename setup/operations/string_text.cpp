/*
 * Loads a string resource from the module AfxGetResourceHandle names, turns each backslash-n pair
 * into a line break, puts g_szTitle in place of each "%Text%", and copies the result, cut to fit,
 * into the caller's buffer.
 */
#include "setup/operations/string_text.h"

#include <string>

#include "platform/kernel/text.h"
#include "platform/mfc/module_state.h"
#include "platform/win32.h"
#include "setup/operations/setup_config.h"

namespace {

void ReplaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to) {
  // The search resumes past the inserted text, so inserted text is never matched again.
  for (std::size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
}

}  // namespace

void LoadStringText(UINT id, LPWSTR text, std::size_t capacity) {
  WCHAR loaded[4096];
  const int length = LoadStringW(AfxGetResourceHandle(), id, loaded, static_cast<int>(std::size(loaded)));
  if (length <= 0) return;
  std::u16string result(loaded, static_cast<std::size_t>(length));
  if (result.find(u"\\n") != std::u16string::npos) {
    ReplaceAll(result, u"\\n", u"\n");
    if (result.size() > 511) result.resize(511);
  }
  ReplaceAll(result, u"%Text%", korla::text::View(g_szTitle));
  korla::text::CopyTruncated(result, text, capacity);
}
