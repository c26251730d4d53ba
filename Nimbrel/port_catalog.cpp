/*
 * Reads the device catalogue through the profile API. LoadCatalog lists the file's sections into
 * one reusable buffer and turns every section but "Ports" into an adapter with its numbered port
 * definitions. It then turns each key of "Ports" into a pattern-to-section lookup, in file order.
 * FindAdapterForDevice tries those patterns with MatchWildcard and returns the first match's
 * section, which FindAdapterEntry looks up among the adapters. Missing, empty or out-of-range
 * values leave the CPortEntry defaults. Each LoadCatalog call appends to what earlier calls read.
 */
#include "Nimbrel/port_catalog.h"

#include <new>
#include <string>

#include "platform/kernel/text.h"

namespace nimbrel {

namespace {

// Values are read into 128 characters; the profile call cuts a longer value to 127.
constexpr DWORD kValueChars = 128;
// Port definitions an adapter may list: a PORTS value above it (or one that
// is no number) lists none, so that no catalogue makes the wizard read
// definitions without end.
constexpr DWORD kMaxPortDefinitions = 64;
constexpr DWORD kMaxPortNumber = 65535;

class CatalogFile {
 public:
  explicit CatalogFile(PCWSTR fileName) : file_(fileName) {}

  std::u16string Text(const std::u16string& section, const std::u16string& key) const {
    WCHAR value[kValueChars] = {};
    // A missing key gives the empty default, so ReadText cannot tell it from an empty value and
    // keeps the field's default in both cases.
    GetPrivateProfileStringW(section.c_str(), key.c_str(), u"", value, kValueChars, file_);
    return value;
  }
  void ReadText(const std::u16string& section, const std::u16string& key, std::u16string* field) const {
    if (auto value = Text(section, key); !value.empty()) *field = std::move(value);
  }
  // A value whose decimal reading lies from `low` to `high` replaces the
  // field's default; one outside leaves the default.
  void ReadNumber(const std::u16string& section, const std::u16string& key, DWORD* field, DWORD low = 0,
                  DWORD high = 0xFFFFFFFF) const {
    const auto value = Text(section, key);
    if (value.empty()) return;
    // wcstoul gives 0 for "many" and ULONG_MAX both for "-1" (negated) and for overflow such as
    // "99999999999". With PORTS bounded to 0..64 these all yield no definitions, and with port
    // numbers bounded to 1..65535 they keep 9100.
    const ULONG number = wcstoul(value.c_str(), nullptr, 10);
    if (number >= low && number <= high) *field = number;
  }
  // The names a profile call lists into `buffer`, one after another.
  std::vector<std::u16string> Names(PCWSTR section, WCHAR* buffer, DWORD chars) const {
    const DWORD got = GetPrivateProfileStringW(section, nullptr, u"", buffer, chars, file_);
    std::vector<std::u16string> names;
    // The list is NUL-separated and ends with an empty name. A list longer than the buffer comes
    // back cut.
    for (DWORD at = 0; at < got && buffer[at];) {
      names.emplace_back(buffer + at);
      at += static_cast<DWORD>(names.back().size()) + 1;
    }
    return names;
  }

 private:
  PCWSTR file_;
};

std::u16string Numbered(std::u16string_view key, DWORD n) {
  // For example, key "PROTOCOL" and n 2 give "PROTOCOL2".
  return std::u16string(key) + korla::text::Utf8ToUtf16(std::to_string(n));
}

}  // namespace

DWORD CPortCatalog::LoadCatalog(PCWSTR fileName) {
  if (!names_) {
    // Allocated once with nothrow, so a failure returns ERROR_OUTOFMEMORY instead of throwing;
    // later loads reuse the same buffer.
    names_.reset(new (std::nothrow) WCHAR[kNameListChars]);
    if (!names_) return ERROR_OUTOFMEMORY;
  }
  const CatalogFile file(fileName);
  // A missing file lists no sections, and the load still succeeds with nothing read.
  for (const auto& section : file.Names(nullptr, names_.get(), kNameListChars)) {
    // An exact comparison: only a section written "Ports" is skipped as an adapter.
    if (section == u"Ports") continue;
    CAdapterEntry& adapter = adapters_.emplace_back();
    adapter.section = section;
    file.ReadText(section, u"NAME", &adapter.name);
    file.ReadNumber(section, u"PORTS", &adapter.portCount, 0, kMaxPortDefinitions);
    // The loop runs exactly portCount times, so ports.size() equals portCount, which is at most
    // 64.
    for (DWORD n = 1; n <= adapter.portCount; ++n) {
      CPortEntry& port = adapter.ports.emplace_back();
      file.ReadText(section, Numbered(u"PROTOCOL", n), &port.protocol);
      file.ReadText(section, Numbered(u"NAME", n), &port.name);
      file.ReadNumber(section, Numbered(u"PORTNUMBER", n), &port.portNumber, 1, kMaxPortNumber);
      file.ReadText(section, Numbered(u"SNMP", n), &port.snmp);
      file.ReadText(section, Numbered(u"Queue", n), &port.queue);
      file.ReadText(section, Numbered(u"COMMUNITYNAME", n), &port.community);
      file.ReadNumber(section, Numbered(u"LPRDSpool", n), &port.doubleSpool);
    }
  }
  // The section names were already copied into strings, so overwriting the buffer with the key
  // list loses nothing.
  for (const auto& key : file.Names(u"Ports", names_.get(), kNameListChars)) {
    CAdapterLookupEntry& lookup = lookups_.emplace_back();
    lookup.pattern = key;
    // The key keeps its quotes; its value is the adapter's section name.
    file.ReadText(u"Ports", key, &lookup.adapter);
  }
  return ERROR_SUCCESS;
}

std::u16string CPortCatalog::FindAdapterForDevice(std::u16string_view device) const {
  for (const auto& lookup : lookups_)
    if (MatchWildcard(lookup.pattern, device)) return lookup.adapter;
  return {};
}

const CAdapterEntry* CPortCatalog::FindAdapterEntry(std::u16string_view section) const {
  for (const auto& adapter : adapters_)
    if (adapter.section == section) return &adapter;
  return nullptr;
}

BOOL MatchWildcard(std::u16string_view pattern, std::u16string_view device) {
  // The first character is dropped as the opening quote, and everything from the next quote on is
  // cut. With no closing quote, the rest is the pattern.
  if (!pattern.empty()) pattern.remove_prefix(1);
  pattern = pattern.substr(0, pattern.find(u'"'));
  BOOL matched = FALSE;
  std::size_t from = 0;
  while (!pattern.empty()) {
    const std::size_t star = pattern.find(u'*');
    const std::u16string_view piece = pattern.substr(0, star);
    pattern = star == std::u16string_view::npos ? std::u16string_view() : pattern.substr(star + 1);
    // Leading, trailing and doubled stars leave empty pieces, which are skipped. A pattern of
    // stars alone therefore never sets matched.
    if (piece.empty()) continue;
    const std::size_t at = device.find(piece, from);
    if (at == std::u16string_view::npos) return FALSE;
    matched = TRUE;
    // The search resumes after the whole piece, so pieces cannot overlap. "*AA*AA*" against "AAA"
    // finds AA at 0, then searches from 2 and fails. Nothing anchors a piece to the start or end.
    from = at + piece.size();
  }
  return matched;
}

}  // namespace nimbrel
