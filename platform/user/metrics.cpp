/*
 * Answers GetSystemMetrics from a fixed table of index and value pairs, so every machine gives the
 * same sizes. SM_SERVERR2 is the only index that reads the machine's facts. An index missing from
 * the table gives 0.
 */
#include "platform/user/metrics.h"

#include <utility>

#include "platform/gdi/dc.h"
#include "platform/kernel/machine.h"
#include "platform/user/window_table.h"

namespace {

// Full-screen height is the screen height less the 19-pixel caption; the scroll bar sizes come
// from the controls' own width.
constexpr std::pair<int, int> kMetrics[] = {
    {SM_CXSCREEN, korla::gdi::kScreenWidth}, {SM_CYSCREEN, korla::gdi::kScreenHeight},
    {SM_CXVSCROLL, korla::user::kScrollBarWidth}, {SM_CYHSCROLL, korla::user::kScrollBarWidth}, {SM_CYCAPTION, 19},
    {SM_CXBORDER, 1}, {SM_CYBORDER, 1}, {SM_CXDLGFRAME, 3}, {SM_CYDLGFRAME, 3}, {SM_CXICON, 32}, {SM_CYICON, 32},
    {SM_CXCURSOR, 32}, {SM_CYCURSOR, 32}, {SM_CYMENU, 19}, {SM_CXFULLSCREEN, korla::gdi::kScreenWidth}, {SM_CYFULLSCREEN, korla::gdi::kScreenHeight - 19},
    {SM_CXFRAME, 4}, {SM_CYFRAME, 4}, {SM_CXDOUBLECLK, 4}, {SM_CYDOUBLECLK, 4}, {SM_CXEDGE, 2}, {SM_CYEDGE, 2},
    {SM_CXSMICON, 16}, {SM_CYSMICON, 16}, {SM_CMONITORS, 1},
};

}  // namespace

int WINAPI GetSystemMetrics(int index) {
  if (index == SM_SERVERR2) {
    const auto facts = korla::machine::GetFacts();
    // On a server R2 machine the build number is the answer; otherwise it is 0.
    return facts.serverR2 ? static_cast<int>(facts.buildNumber) : 0;
  }
  // A linear search, where each index appears once in the table.
  for (auto [key, value] : kMetrics)
    if (key == index) return value;
  return 0;
}
