/*
 * Sets controls' texts from string resources of the current resource module, with each %Text%
 * replaced by g_szTitle; the page overload resolves control IDs and passes the array form.
 */
#include "setup/program/shared/control_texts.h"

#include <string>
#include <vector>

#include "platform/kernel/text.h"
#include "setup/operations/setup_config.h"

void SetControlTexts(const ControlTextEntry* entries, int count) {
  for (int i = 0; i < count; ++i) {
    WCHAR loaded[1024] = {};
    std::u16string text = LoadStringW(AfxGetResourceHandle(), entries[i].stringId, loaded, static_cast<int>(std::size(loaded))) > 0
                              ? std::u16string(loaded)
                              : std::u16string(u"Load String Error!");
    const std::u16string_view title = korla::text::View(g_szTitle);
    // The search resumes past the inserted title, so a title that itself contains %Text% is not
    // expanded again.
    for (std::size_t at = text.find(u"%Text%"); at != std::u16string::npos; at = text.find(u"%Text%", at + title.size()))
      text.replace(at, 6, title);
    // Entries with a null control, such as an ID GetDlgItem does not find, are skipped.
    if (entries[i].control) entries[i].control->SetWindowText(text.c_str());
  }
}

void SetControlTexts(CWnd& page, std::span<const ControlText> texts) {
  std::vector<ControlTextEntry> entries;
  for (const ControlText& text : texts) entries.push_back({page.GetDlgItem(text.controlId), text.stringId});
  SetControlTexts(entries.data(), static_cast<int>(entries.size()));
}
