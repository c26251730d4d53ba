/*
 * Maps a printer status code to its status class and detail byte through a constant table searched
 * by binary search, with nothing for an unknown code.
 */
#include "SM/Wardlet/status_code_map.h"

#include <algorithm>
#include <iterator>

namespace korla::wardlet {
namespace {

struct Entry {
  std::uint32_t code;
  StatusMapping mapping;
};

// Sorted by code.
constexpr Entry kMap[] = {
    {10001, {128, 132}}, {10002, {128, 132}}, {10004, {128, 132}}, {10005, {128, 132}}, {30120, {128, 132}},
    {40021, {2, 1}},     {40600, {4, 1}},     {40601, {4, 2}},     {40602, {4, 3}},     {41004, {8, 1}},
    {42000, {16, 1}},    {42001, {16, 3}},    {42002, {16, 4}},    {50100, {1, 0}},     {50101, {1, 1}},
    {50102, {1, 2}},     {50104, {1, 4}},     {50105, {1, 5}},     {50107, {1, 7}},     {50108, {1, 8}},
    {50110, {1, 10}},    {50111, {1, 11}},    {50112, {1, 12}},    {50113, {1, 13}},    {50203, {1, 3}},
    {50209, {1, 9}},
};
// The lookup's binary search needs this order; an entry added out of place fails the build.
static_assert(std::ranges::is_sorted(kMap, {}, &Entry::code));

}  // namespace

std::optional<StatusMapping> StatusCodeMap(std::uint32_t code) {
  const auto* found = std::ranges::lower_bound(kMap, code, {}, &Entry::code);
  // For example, 50103 lands on 50104, whose code differs, so the lookup gives nullopt.
  if (found == std::end(kMap) || found->code != code) return std::nullopt;
  return found->mapping;
}

}  // namespace korla::wardlet
