#include "ui/lang/language_table.h"

#include <algorithm>
#include <atomic>
#include <iterator>

namespace korla::ui {
namespace {

constexpr LanguageRow kLanguages[] = {
    {u"Simplified_Chinese", u"KVT30zhcn.dll", u"\\3\\KVT30zhcn.chm", LanguageFlag::None},
    {u"Traditional_Chinese", u"KVT30zhtw.dll", u"\\3\\KVT30zhtw.chm", LanguageFlag::None},
    {u"English", u"KVT30enus.dll", u"\\3\\KVT30enus.chm", LanguageFlag::None},
    {u"Russian", u"KVT30ru.dll", u"\\3\\KVT30ru.chm", LanguageFlag::DecimalComma},
    {u"Japanese", u"KVT30ja.dll", u"\\3\\KVT30ja.chm", LanguageFlag::None},
    {u"Arabic", u"KVT30ar.dll", u"\\3\\KVT30ar.chm", LanguageFlag::RightToLeft},
    {u"French", u"KVT30fr.dll", u"\\3\\KVT30fr.chm", LanguageFlag::DecimalComma},
    {u"Italian", u"KVT30it.dll", u"\\3\\KVT30it.chm", LanguageFlag::DecimalComma},
    {u"Spanish", u"KVT30esmx.dll", u"\\3\\KVT30esmx.chm", LanguageFlag::None},
    {u"Swedish", u"KVT30sv.dll", u"\\3\\KVT30sv.chm", LanguageFlag::DecimalComma},
    {u"Norwegian", u"KVT30no.dll", u"\\3\\KVT30no.chm", LanguageFlag::DecimalComma},
    {u"Hebrew", u"KVT30he.dll", u"\\3\\KVT30he.chm", LanguageFlag::RightToLeft},
    {u"German", u"KVT30de.dll", u"\\3\\KVT30de.chm", LanguageFlag::DecimalComma},
    {u"Turkish", u"KVT30tr.dll", u"\\3\\KVT30tr.chm", LanguageFlag::DecimalComma},
};
constexpr const LanguageRow& kEnglish = kLanguages[2];

struct LangIdRange {
  std::u16string_view name;
  std::initializer_list<LANGID> ids;
};

// Each list is the LANGIDs of one primary language with the sublanguages that
// take it; Spanish (Spain, 0x040A) is not among them and gets English.
const LangIdRange kDefaultLanguageIds[] = {
    {u"Arabic", {0x0401, 0x0801, 0x0C01, 0x1001, 0x1401, 0x1801, 0x1C01, 0x2001, 0x2401, 0x2801, 0x2C01, 0x3001, 0x3401,
                 0x3801, 0x3C01, 0x4001}},
    {u"Traditional_Chinese", {0x0404}},
    {u"Simplified_Chinese", {0x0804, 0x0C04, 0x1004, 0x1404}},
    {u"German", {0x0407, 0x0807, 0x0C07, 0x1007, 0x1407}},
    {u"French", {0x040C, 0x080C, 0x0C0C, 0x100C, 0x140C, 0x180C}},
    {u"Hebrew", {0x040D}},
    {u"Italian", {0x0410, 0x0810}},
    {u"Japanese", {0x0411}},
    {u"Norwegian", {0x0414, 0x0814}},
    {u"Russian", {0x0419}},
    {u"Swedish", {0x041D, 0x081D}},
    {u"Turkish", {0x041F}},
    {u"Spanish", {0x080A, 0x0C0A, 0x100A, 0x140A, 0x180A, 0x1C0A, 0x200A, 0x240A, 0x280A, 0x2C0A, 0x300A, 0x340A, 0x380A,
                  0x3C0A, 0x400A, 0x440A, 0x480A, 0x4C0A, 0x500A}},
};

std::atomic<LONG> g_decimalComma{0};
std::atomic<LONG> g_rightToLeft{0};

}  // namespace

const LanguageRow& FindLanguageRow(std::u16string_view name) {
  auto row = std::find_if(std::begin(kLanguages), std::end(kLanguages), [&](const LanguageRow& r) { return r.name == name; });
  return row == std::end(kLanguages) ? kEnglish : *row;
}

std::u16string_view LanguageNameForLangId(LANGID id) {
  for (const LangIdRange& range : kDefaultLanguageIds)
    if (std::find(range.ids.begin(), range.ids.end(), id) != range.ids.end()) return range.name;
  return kEnglish.name;
}

void SetLanguageFlag(LanguageFlag flag) {
  if (flag == LanguageFlag::DecimalComma) g_decimalComma = 1;
  if (flag == LanguageFlag::RightToLeft) g_rightToLeft = 1;
}

bool UsesDecimalComma() { return g_decimalComma != 0; }
bool ReadsRightToLeft() { return g_rightToLeft != 0; }

}  // namespace korla::ui
