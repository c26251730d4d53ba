/*
 * Turns a printer's section of the data file into the pop-up's texts and animation. For Status 1
 * the title, text and animation follow a service-call rule; otherwise they come from the table row
 * matching both Status and ValueCode. Low toner then appends its own strings. The toner field gets
 * TonerRemain with a percent sign before or after it, or the unknown-level string instead.
 */
#include "SM/ShowDlg/status_view.h"

#include <iterator>
#include <string_view>

#include "platform/mfc/mfc.h"

namespace korla::showdlg {
namespace {

constexpr UINT kTonerUnknown = 1012;
constexpr UINT kServiceCallTitle = 1027;
constexpr UINT kTonerLowTitle = 1061;
constexpr UINT kTonerLowText = 1062;

// StatusDisplayTable: the strings and animation of a (Status, ValueCode) pair.
struct StatusDisplay {
  UINT status;
  UINT valueCode;
  UINT title;
  UINT text;
  UINT animation;
};
// Rows are matched on the exact pair; a pair with no row leaves the title and text empty and the
// animation as StatusView starts it.
constexpr StatusDisplay kStatusDisplayTable[] = {
    {2, 1, 1051, 1052, 1208},    {2, 2, 1053, 1054, 1201},    {4, 1, 1055, 1056, 1216},    {4, 2, 1057, 1058, 1216},
    {4, 3, 1059, 1060, 1223},    {8, 1, 1063, 1064, 1200},    {8, 2, 1065, 1066, 1215},    {16, 1, 1067, 1068, 1209},
    {16, 2, 1069, 1070, 1210},   {16, 3, 1071, 1072, 1214},   {16, 4, 1073, 1074, 1206},   {64, 1, 1077, 1078, 1222},
    {128, 131, 1045, 1046, 1220}, {128, 132, 1047, 1048, 1221},
};

// Appends string `id` of the resource module within the field; a missing
// string appends nothing.
template <std::size_t N>
void AppendString(WCHAR (&field)[N], UINT id) {
  CString text;
  if (text.LoadString(id)) wcsncat_s(field, N, text, _TRUNCATE);
}

template <std::size_t N>
void SetString(WCHAR (&field)[N], UINT id) {
  // Clearing first makes this replace the field, so a missing string leaves it empty.
  field[0] = 0;
  AppendString(field, id);
}

UINT ReadInt(LPCWSTR dataFile, LPCWSTR section, LPCWSTR key) {
  return GetPrivateProfileIntW(section, key, 0, dataFile);
}

}  // namespace

StatusView ReadStatusView(LPCWSTR dataFile, LPCWSTR section, bool percentFirst) {
  StatusView view;
  PopupTexts& texts = view.texts;
  const UINT status = ReadInt(dataFile, section, u"Status");
  const UINT valueCode = ReadInt(dataFile, section, u"ValueCode");
  if (status == 1) {
    SetString(texts.title, kServiceCallTitle);
    WCHAR number[16];
    // The ValueCode shows in parentheses with at least three digits: 5 gives "(005)" and 1234
    // gives "(1234)".
    swprintf_s(number, 16, u"(%.3d)", static_cast<int>(valueCode));
    wcsncat_s(texts.title, std::size(texts.title), number, _TRUNCATE);
    SetString(texts.text, 1028);
    view.animation = 1207;
  } else {
    for (const StatusDisplay& row : kStatusDisplayTable)
      if (row.status == status && row.valueCode == valueCode) {
        SetString(texts.title, row.title);
        SetString(texts.text, row.text);
        view.animation = row.animation;
      }
  }
  // Low toner adds to the title and text for any status except 1 and 4.
  if (ReadInt(dataFile, section, u"TonerLow") == 1 && status != 1 && status != 4) {
    AppendString(texts.title, kTonerLowTitle);
    AppendString(texts.text, kTonerLowText);
  }

  WCHAR level[64] = {};
  GetPrivateProfileStringW(section, u"TonerRemain", u"", level, 64, dataFile);
  // A TonerRemain of 40 gives "%40" with percentFirst and "40%" without it.
  if (percentFirst) {
    wcscpy_s(texts.tonerText, std::size(texts.tonerText), u"%");
    wcsncat_s(texts.tonerText, std::size(texts.tonerText), level, _TRUNCATE);
  } else {
    wcscpy_s(texts.tonerText, std::size(texts.tonerText), level);
    wcsncat_s(texts.tonerText, std::size(texts.tonerText), u"%", _TRUNCATE);
  }
  // An empty TonerRemain leaves just "%", which counts as unknown, just as status 126 does, or
  // status 128 with ValueCode 128 or 129.
  const bool levelUnknown = status == 126 || (status == 128 && (valueCode == 128 || valueCode == 129)) ||
                            std::u16string_view(texts.tonerText) == std::u16string_view(u"%");
  if (levelUnknown) SetString(texts.tonerText, kTonerUnknown);
  return view;
}

}  // namespace korla::showdlg
