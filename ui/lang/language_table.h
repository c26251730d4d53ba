// The languages of the driver user interface: resource DLL, help file and
// number or reading conventions of each, and the language of a LANGID.
#pragma once

#include <string_view>

#include "platform/kernel/types.h"

namespace korla::ui {

enum class LanguageFlag { None, DecimalComma, RightToLeft };

struct LanguageRow {
  std::u16string_view name;
  std::u16string_view resourceDll;
  std::u16string_view helpFile;
  LanguageFlag flag;
};

inline constexpr std::u16string_view kEnglishResourceDll = u"KVT30enus.dll";

// The row of a language name (exact, case counts); English for any other name.
const LanguageRow& FindLanguageRow(std::u16string_view name);

// The language name for a system default LANGID; "English" for any other.
std::u16string_view LanguageNameForLangId(LANGID id);

// Process-wide flags, set when a language that has them is chosen and never
// cleared.
void SetLanguageFlag(LanguageFlag flag);
bool UsesDecimalComma();
bool ReadsRightToLeft();

}  // namespace korla::ui
