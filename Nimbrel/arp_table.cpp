/*
 * Finds a peer's hardware address by reading the computer's IPv4 ARP table through GetIpNetTable,
 * which is looked up at run time in iphlpapi.dll. CArpTable holds the library for its whole
 * lifetime and one table buffer, which each FindMacAddress call frees and reads again. CMacAddress
 * turns the matching row's bytes into text.
 */
#include "Nimbrel/arp_table.h"

#include <algorithm>
#include <cstdio>

#include "Nimbrel/address_syntax.h"

namespace nimbrel {

// Counts above MAXLEN_PHYSADDR are cut down to it, so the copy stays inside bytes_. Six bytes give
// twelve hexadecimal digits.
CMacAddress::CMacAddress(const BYTE* bytes, DWORD count) : count_(std::min<DWORD>(count, MAXLEN_PHYSADDR)) {
  std::copy_n(bytes, count_, bytes_);
  for (DWORD i = 0; i < count_; ++i) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", bytes_[i]);
    text_ += digits;
  }
  valid_ = IsMacText(text_);
}

CArpTable::CArpTable() : ipHelper_(LoadLibraryW(u"iphlpapi.dll")) {}

CArpTable::~CArpTable() {
  FreeTable();
  if (ipHelper_) FreeLibrary(ipHelper_);
}

void CArpTable::FreeTable() {
  if (table_) GlobalFree(table_);
  table_ = nullptr;
}

DWORD CArpTable::ReloadArpTable() {
  FreeTable();
  const auto read = ipHelper_ ? reinterpret_cast<decltype(&GetIpNetTable)>(
                                    reinterpret_cast<void*>(GetProcAddress(ipHelper_, "GetIpNetTable")))
                              : nullptr;
  if (!read) return 1;
  ULONG size = sizeof(MIB_IPNETTABLE);
  table_ = static_cast<PMIB_IPNETTABLE>(GlobalAlloc(GPTR, size));
  if (!table_) return 5;
  DWORD answer = read(table_, &size, FALSE);
  // The first read only has room for the header, so GetIpNetTable reports the size it needs; the
  // table is then read once more into a buffer of that size.
  if (answer == ERROR_INSUFFICIENT_BUFFER) {
    FreeTable();
    table_ = static_cast<PMIB_IPNETTABLE>(GlobalAlloc(GPTR, size));
    if (!table_) return 5;
    answer = read(table_, &size, FALSE);
  }
  // With no entries the count is set to zero, so the loop in FindMacAddress finds nothing instead
  // of reading stale rows.
  if (answer == ERROR_NO_DATA) {
    table_->dwNumEntries = 0;
    return 0;
  }
  if (answer == NO_ERROR) return 0;
  FreeTable();
  return 7;
}

DWORD CArpTable::FindMacAddress(const CPeerAddress& peer, CMacAddress* mac) {
  if (peer.kind() != kPeerIpv4) return 1;
  if (const DWORD answer = ReloadArpTable(); answer != 0) return answer;
  for (DWORD i = 0; i < table_->dwNumEntries; ++i) {
    const MIB_IPNETROW& row = table_->table[i];
    if (row.dwAddr == peer.ipv4()) {
      *mac = CMacAddress(row.bPhysAddr, row.dwPhysAddrLen);
      return 0;
    }
  }
  return 1;
}

}  // namespace nimbrel
