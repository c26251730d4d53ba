/*
 * Answers the paper and quality page's questions from fixed code lists: which papers only the hand
 * feed takes, which allow two-sided printing, which media exclude it, and which bin a tray maps
 * to. Custom paper labels convert sizes held in dots at 600 per inch into hundredths of an inch or
 * tenths of a millimetre. They then format them with the chosen decimal mark.
 */
#include "ui/pages/paper_rules.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "ui/devmode/fixed_text.h"

namespace korla::ui {
namespace {

constexpr std::array<int, 7> kHandFeedPapers = {37, 27, 28, 20, 43, 31, 270};
constexpr std::array<int, 5> kOneSidedMedia = {2, 259, 261, 286, 289};
constexpr int kFirstCustomCode = 288;
constexpr int kLastOneSidedCustomCode = 308;
// A length of 14 inches and more is labelled 14.00.
constexpr int kLongestLabelledLength = 8409;
constexpr int kLabelledLengthCap = 8402;

template <std::size_t N>
bool Holds(const std::array<int, N>& values, int value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

}  // namespace

bool IsHandFeedPaper(int code) { return Holds(kHandFeedPapers, code); }

bool AllowsTwoSided(int code) {
  // Hand-feed papers and every custom code from 288 to 308 inclusive refuse two-sided printing;
  // all other codes allow it.
  return !IsHandFeedPaper(code) && !(code >= kFirstCustomCode && code <= kLastOneSidedCustomCode);
}

bool IsOneSidedMedia(int media) { return Holds(kOneSidedMedia, media); }

// Codes 276 to 280 also get the hand-feed tip although IsHandFeedPaper does not list them.
bool TipsHandFeed(int code) { return IsHandFeedPaper(code) || (code >= 276 && code <= 280); }

SHORT SourceBinOf(int tray) {
  switch (tray) {
    case 0: return DMBIN_AUTO;
    case 1: return DMBIN_MANUAL;
    case 2: return DMBIN_UPPER;
    // Any tray other than 0, 1 or 2 maps to 0.
    default: return 0;
  }
}

std::u16string CustomPaperLabel(const CustomPaperRecord& paper, std::u16string_view unitWord, bool decimalComma) {
  const bool inches = paper.Unit == 2;
  const int divisor = inches ? 100 : 10;
  // Hundredths of an inch or tenths of a millimetre, rounded.
  auto shown = [inches](int dots) {
    // Adding 0.5 before truncation rounds to nearest; e.g. a width of 5100 dots in inches gives
    // 850.5, shown as 850, and 600 dots in millimetres gives 254.5, shown as 254.
    return static_cast<int>(inches ? dots * 100.0 / 600.0 + 0.5 : dots * 10.0 * 25.4 / 600.0 + 0.5);
  };
  auto append = [&](std::u16string& label, int value) {
    char text[32];
    // The fraction is zero-padded to two digits for inches and one for millimetres, so 850 becomes
    // "8.50" and 254 with a decimal comma becomes "25,4".
    std::snprintf(text, sizeof text, "%d%c%0*d", value / divisor, decimalComma ? ',' : '.', inches ? 2 : 1,
                  value % divisor);
    // snprintf produces only ASCII digits and marks, so widening each char gives the same UTF-16
    // text.
    for (const char* c = text; *c; ++c) label += static_cast<char16_t>(*c);
  };
  std::u16string label(FieldText(paper.Name));
  label += u'(';
  append(label, shown(paper.Width));
  label += u" \u00D7 ";
  // In inches a length of 8409 dots or more is replaced by 8402, which rounds to 1400 and prints
  // "14.00".
  append(label, shown(inches && paper.Length >= kLongestLabelledLength ? kLabelledLengthCap : paper.Length));
  label += u' ';
  // At most 99 characters of the unit word are appended.
  label += unitWord.substr(0, 99);
  label += u')';
  return label;
}

}  // namespace korla::ui
