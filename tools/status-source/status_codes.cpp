#include "tools/status-source/status_codes.h"

namespace korla::status_source {
namespace {

constexpr StatusCodeMeaning kCodes[] = {
    {10001, "toner: the toner-low pop-up, once 30120 has come"},
    {10002, "toner, as 10001"},
    {10004, "toner, as 10001"},
    {10005, "toner, as 10001"},
    {30120, "toner low: the toner-low pop-up, and from now on the toner codes open it too"},
    {40021, "paper jam"},
    {40600, "front cover open"},
    {40601, "rear cover open"},
    {40602, "toner cartridge missing"},
    {41004, "out of paper"},
    {42000, "warming up"},
    {42001, "cooling down"},
    {42002, "sleeping"},
    {50100, "service call 000"},
    {50101, "service call 001"},
    {50102, "service call 002"},
    {50104, "service call 004"},
    {50105, "service call 005"},
    {50107, "service call 007"},
    {50108, "service call 008"},
    {50110, "service call 010"},
    {50111, "service call 011"},
    {50112, "service call 012"},
    {50113, "service call 013"},
    {50203, "service call 003"},
    {50209, "service call 009"},
};

}  // namespace

std::span<const StatusCodeMeaning> StatusCodes() { return kCodes; }

std::string StatusCodesHelp() {
  std::string help = "The status codes (code N) and what the monitor shows for them:\n";
  for (const auto& [code, meaning] : kCodes) help += "  " + std::to_string(code) + "  " + meaning + "\n";
  return help + "  any other code repeats the last status\n";
}

}  // namespace korla::status_source
