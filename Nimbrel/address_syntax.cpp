/*
 * Checks and reshapes address texts for the probe and SNMP code. IsDottedIpv4 scans digits and
 * dots in one pass. IsIpv6Literal strips brackets, a prefix or zone and a dotted tail, marks "::",
 * and then counts the groups that SplitText cuts out. HexDigitValue backs IsMacText, and
 * NormalizeAddressText and FormatDottedOctets build dotted texts. No function keeps state.
 */
#include "Nimbrel/address_syntax.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace nimbrel {

namespace {

// A decimal number filling the whole text, or -1.
long DecimalValue(std::string_view text) {
  // -1 is the failure mark. A leading minus parses to a negative value, which callers reject with
  // the same < 0 test.
  long value = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty() ? value : -1;
}

// Stands for the run of zero groups that "::" names.
constexpr char kZeroRun = '\x01';

}  // namespace

bool IsDottedIpv4(std::string_view text) {
  if (text.size() < 7 || text.size() > 15) return false;
  int dots = 0;
  unsigned number = 0;
  for (char c : text) {
    if (c == '.') {
      // The value is tested after every digit and at every dot, so "1000" fails at its fourth
      // digit and cannot overflow.
      if (number >= 256) return false;
      ++dots;
      number = 0;
    } else if (c >= '0' && c <= '9') {
      number = number * 10 + static_cast<unsigned>(c - '0');
      if (number >= 256) return false;
    } else {
      return false;
    }
  }
  return dots == 3 && number < 256;
}

bool IsIpv6Literal(std::string_view input) {
  std::string text(input);
  // Brackets are removed only when both are there with something inside; "[]" stays as it is and
  // fails for lack of a colon.
  if (text.size() > 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
  if (text.size() <= 1) return false;
  // The slash is looked for first, so a zone is taken only when there is no prefix. A prefix must
  // be 0-128; a zone may be any non-negative decimal.
  if (const auto slash = text.rfind('/'); slash != std::string::npos) {
    const long prefix = DecimalValue(std::string_view(text).substr(slash + 1));
    if (prefix < 0 || prefix > 128) return false;
    text.resize(slash);
  } else if (const auto percent = text.rfind('%'); percent != std::string::npos) {
    if (DecimalValue(std::string_view(text).substr(percent + 1)) < 0) return false;
    text.resize(percent);
  }
  const auto lastColon = text.rfind(':');
  if (lastColon == std::string::npos) return false;
  bool ipv4Tail = false;
  if (text.find('.', lastColon) != std::string::npos) {
    if (!IsDottedIpv4(std::string_view(text).substr(lastColon + 1))) return false;
    if (lastColon > 0 && text[lastColon - 1] == ':')
      text.resize(lastColon + 1);
    else
      text.resize(lastColon);
    ipv4Tail = true;
  }
  const std::size_t before = text.size();
  // Each "::" grows by one character into ":\x01:", so growth of two or more means a second "::",
  // as in "1::2::3".
  std::string marked;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "::") == 0) {
      marked += ':';
      marked += kZeroRun;
      marked += ':';
      ++i;
    } else {
      marked += text[i];
    }
  }
  if (marked.size() > before + 1) return false;
  // The outer colon of a marker at either end is dropped: "::1" becomes "\x01:1". A colon still at
  // an end after that is a lone one, as in ":1:2:3:4:5:6:7".
  if (marked.size() >= 2 && marked[1] == kZeroRun) marked.erase(0, 1);
  if (marked.size() >= 2 && marked[marked.size() - 2] == kZeroRun) marked.pop_back();
  if (marked.size() >= 3 && (marked.front() == ':' || marked.back() == ':')) return false;
  std::vector<std::string> pieces;
  SplitText(marked, ":", &pieces, false);
  // A tail takes two groups' room, leaving at most six.
  if (pieces.size() > 8 || (ipv4Tail && pieces.size() > 6)) return false;
  bool zeroRun = false;
  for (const auto& piece : pieces) {
    if (piece == std::string(1, kZeroRun)) {
      zeroRun = true;
    } else if (piece.size() > 4) {
      return false;
    }
  }
  // A zero run lets fewer groups do; without one there must be exactly 8 groups, or 6 before a
  // tail.
  return zeroRun || pieces.size() == (ipv4Tail ? 6u : 8u);
}

std::size_t SplitText(std::string_view text, std::string_view separator, std::vector<std::string>* pieces, bool keepEmpty) {
  pieces->clear();
  if (separator.empty()) return 0;
  std::size_t found = 0, start = 0;
  // Every separator is counted, but empty pieces are kept only with keepEmpty: "a::b:c" counts 3
  // separators and gives a, b, c.
  for (auto at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
    if (at > start || keepEmpty) pieces->emplace_back(text.substr(start, at - start));
    start = at + separator.size();
    ++found;
  }
  // Text without a separator is not returned as a piece.
  if (!found) return 0;
  if (start < text.size() || keepEmpty) pieces->emplace_back(text.substr(start));
  return found;
}

unsigned char HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned char>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<unsigned char>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<unsigned char>(c - 'a' + 10);
  return 255;
}

bool IsMacText(std::string_view text) {
  return text.size() == 12 && std::all_of(text.begin(), text.end(), [](char c) { return HexDigitValue(c) != 255; });
}

std::string NormalizeAddressText(std::string_view text) {
  std::string out;
  bool partStart = true;  // at the start of the text or after a "."
  for (char c : text) {
    // A zero at a part's start is dropped and the part still counts as starting, so "000" loses
    // all three zeros.
    if (c == '0' && partStart) continue;
    if (c == '.') {
      // A part left empty gets "0", which fills leading dots, double dots and all-zero parts such
      // as "000.".
      if (out.empty() || out.back() == '.') out += '0';
      out += '.';
      partStart = true;
      continue;
    }
    out += c;
    partStart = false;
  }
  if (!out.empty() && out.back() == '.') out += '0';
  return out;
}

std::string FormatDottedOctets(std::string_view octets) {
  std::string out;
  // Each byte is read unsigned, so bytes above 127 give 128-255 rather than negative numbers.
  for (unsigned char octet : octets) {
    if (!out.empty()) out += '.';
    out += std::to_string(octet);
  }
  return out;
}

}  // namespace nimbrel
