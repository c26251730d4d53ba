/*
 * Checks the code map against spot values, the gaps next to them, its total size and the status
 * source tool's list of codes.
 */
#include "SM/Wardlet/status_code_map.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tools/status-source/status_codes.h"

namespace {

using korla::wardlet::StatusCodeMap;
using korla::wardlet::StatusMapping;

TEST(StatusCodeMap, MapsEachKnownCodeAndNothingBetween) {
  const std::pair<std::uint32_t, StatusMapping> mapped[] = {
      {10001, {128, 132}}, {10005, {128, 132}}, {30120, {128, 132}}, {40021, {2, 1}},  {40602, {4, 3}},
      {41004, {8, 1}},     {42001, {16, 3}},    {50100, {1, 0}},     {50113, {1, 13}}, {50203, {1, 3}},
      {50209, {1, 9}}};
  for (const auto& [code, mapping] : mapped) EXPECT_EQ(StatusCodeMap(code), mapping) << code;
  // Neighbours of mapped codes, such as 10003 between 10002 and 10004, must stay unmapped.
  for (std::uint32_t code : {0u, 10000u, 10003u, 10006u, 40022u, 50103u, 50106u, 50109u, 50114u, 50200u, 50210u})
    EXPECT_FALSE(StatusCodeMap(code)) << code;
  int count = 0;
  // Counting over every code below 100000 finds exactly the table's 26 entries.
  for (std::uint32_t code = 0; code < 100000; ++code) count += StatusCodeMap(code).has_value();
  EXPECT_EQ(count, 26);
}

TEST(StatusCodeMap, TheStatusSourcesHelpListsEveryKnownCodeAndNoOther) {
  const auto listed = korla::status_source::StatusCodes();
  for (std::uint32_t code = 0; code < 100000; ++code) {
    // Each code must be in the tool's list exactly when the map knows it.
    const bool inHelp = std::ranges::any_of(listed, [&](const auto& entry) { return entry.code == code; });
    EXPECT_EQ(inHelp, StatusCodeMap(code).has_value()) << code;
  }
}

}  // namespace
