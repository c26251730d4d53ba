#include "ui/paper/paper_tables.h"

#include <algorithm>

#include "ui/paper/custom_papers.h"

namespace korla::ui {
namespace {

constexpr SHORT kMargin = 95;
constexpr SHORT kA4Width = 4960;
constexpr SHORT kA4Length = 7015;

constexpr PaperSizeEntry Row(SHORT code, SHORT width, SHORT length) {
  return {code, width, length, kMargin, kMargin, kMargin, kMargin, length, width, kMargin, kMargin, kMargin, kMargin};
}

}  // namespace

const std::array<PaperSizeEntry, kStandardPaperCount> PaperSizeTable = {
    Row(1, 5100, 6600),   Row(9, 4960, 7015),   Row(5, 5100, 8400),   Row(13, 4299, 6071),
    Row(37, 2325, 4500),  Row(27, 2598, 5197),  Row(28, 3827, 5409),  Row(20, 2475, 5700),
    Row(11, 3496, 4960),  Row(43, 2362, 3496),  Row(264, 4606, 6378), Row(263, 4370, 6141),
    Row(260, 3189, 4606), Row(266, 3071, 4370), Row(70, 2480, 3496),  Row(34, 4157, 5906),
    Row(7, 4350, 6300),   Row(14, 5100, 7800),  Row(269, 5102, 8102), Row(6, 3300, 5100),
    Row(31, 2693, 3827),  Row(270, 2834, 5433), Row(271, 2953, 4157), Row(276, 2480, 5551),
    Row(277, 3496, 4724), Row(278, 2834, 5551), Row(279, 2834, 5551), Row(280, 2692, 3826)};

const std::array<PaperSizeEntry, 11> ShortPaperSizeTable = {
    Row(9, 4960, 7015), Row(13, 4299, 6071), Row(11, 3496, 4960), Row(28, 3827, 5409),
    Row(37, 2325, 4500), Row(20, 2475, 5700), Row(27, 2598, 5197), Row(1, 5100, 6600),
    Row(5, 5100, 8400), Row(14, 5100, 7800), Row(7, 4350, 6300)};

const std::array<StringIdEntry, kStandardPaperCount> PaperNameIds = {{
    {1, 108},    {9, 116},    {5, 110},    {13, 118},   {37, 123},   {27, 120},   {28, 121},
    {20, 122},   {11, 119},   {43, 4063},  {264, 4064}, {263, 4065}, {260, 4067}, {266, 4068},
    {70, 340},   {34, 4069},  {7, 111},    {14, 109},   {269, 4070}, {6, 411},    {31, 4072},
    {270, 4073}, {271, 4074}, {276, 6001}, {277, 6002}, {278, 6003}, {279, 6004}, {280, 6005}}};

const std::array<StringIdEntry, 2> BinNameIds = {{{DMBIN_AUTO, 4017}, {DMBIN_MANUAL, 4018}}};

const PaperSizeEntry* FindPaperSize(SHORT code, bool shortTable) {
  auto find = [code](const auto& table) -> const PaperSizeEntry* {
    auto row = std::find_if(table.begin(), table.end(), [code](const PaperSizeEntry& e) { return e.Code == code; });
    return row == table.end() ? nullptr : &*row;
  };
  return shortTable ? find(ShortPaperSizeTable) : find(PaperSizeTable);
}

INT GetPaperMetrics(const PrivateDevmode* priv, SHORT code, INT, PaperMetrics* metrics, bool shortTable) {
  if (!metrics) return 0;
  if (code < kFirstCustomPaperCode) {
    if (const PaperSizeEntry* row = FindPaperSize(code, shortTable))
      *metrics = {row->Width, row->Length, row->Left, row->Top, row->Right, row->Bottom};
    return 0;
  }
  CustomPaperRecord paper{};
  if (priv && FindCustomPaper(code, &paper))
    *metrics = {paper.Width, paper.Length, kMargin, kMargin, kMargin, kMargin};
  else
    *metrics = {kA4Width, kA4Length, kMargin, kMargin, kMargin, kMargin};
  return 0;
}

bool FindCustomPaper(SHORT code, CustomPaperRecord* paper) {
  if (!paper) return false;
  for (const CustomPaperRecord& stored : ReadCustomPapers())
    if (stored.Code == code) {
      *paper = stored;
      return true;
    }
  return false;
}

}  // namespace korla::ui
