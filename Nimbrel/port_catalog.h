// The device catalogue Nimbrel.ini: patterns of the texts printers answer
// over SNMP, each naming an adapter section, and per adapter its port
// definitions (protocol, port number, queue, SNMP use, community).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace nimbrel {

struct CPortEntry {
  std::u16string name;
  std::u16string queue;
  std::u16string protocol = u"RAW";
  std::u16string snmp = u"NO";
  std::u16string community;
  DWORD portNumber = 9100;
  DWORD doubleSpool = 0;
};

struct CAdapterEntry {
  std::u16string name;
  std::u16string section;
  DWORD portCount = 0;
  std::vector<CPortEntry> ports;
};

struct CAdapterLookupEntry {
  std::u16string pattern;  // the key as written, quotes included
  std::u16string adapter;  // the adapter's section name
};

class CPortCatalog {
 public:
  // 0, or ERROR_OUTOFMEMORY when the name-list buffer cannot be had.
  DWORD LoadCatalog(PCWSTR fileName);
  // The section of the first pattern that matches, or an empty text.
  std::u16string FindAdapterForDevice(std::u16string_view device) const;
  // The adapter of that section name (case-sensitive), or none.
  const CAdapterEntry* FindAdapterEntry(std::u16string_view section) const;
  const std::vector<CAdapterEntry>& adapters() const { return adapters_; }
  const std::vector<CAdapterLookupEntry>& lookups() const { return lookups_; }

 private:
  static constexpr DWORD kNameListChars = 65536;
  std::unique_ptr<WCHAR[]> names_;
  std::vector<CAdapterEntry> adapters_;
  std::vector<CAdapterLookupEntry> lookups_;
};

// A catalogue pattern ("..." with "*" for any run of text) against a device
// text: every piece between stars is found in order, case-sensitively,
// anywhere after the previous one; a pattern of stars alone matches nothing.
BOOL MatchWildcard(std::u16string_view pattern, std::u16string_view device);

}  // namespace nimbrel
