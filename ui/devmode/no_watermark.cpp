#include "ui/devmode/no_watermark.h"

#include <mutex>

#include "ui/devmode/devmode_defaults.h"
#include "ui/devmode/fixed_text.h"
#include "ui/lang/lang_string.h"

namespace korla::ui {
namespace {

constexpr UINT kNoWatermarkNameId = 146;

std::mutex g_lock;
WatermarkData g_entry = NoWatermarkEntry();

}  // namespace

std::u16string NoWatermarkName(HMODULE language) {
  WCHAR text[32];
  LoadLangString(language, kNoWatermarkNameId, text, 32);
  return std::u16string(FieldText(text));
}

WatermarkData LocalizedNoWatermark(HMODULE language) {
  std::lock_guard lock(g_lock);
  if (FieldText(g_entry.Name) == kNoWatermarkName) CopyToField(g_entry.Name, NoWatermarkName(language));
  return g_entry;
}

WatermarkData ProcessNoWatermark() {
  std::lock_guard lock(g_lock);
  return g_entry;
}

}  // namespace korla::ui
