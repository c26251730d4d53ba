// The computer's ARP table, read to find a printer's hardware address.
#pragma once

#include <string>

#include "Nimbrel/peer_address.h"

namespace nimbrel {

// A hardware address: its bytes, their text (two upper-case hexadecimal
// digits each) and whether that text is a 6-byte address.
class CMacAddress {
 public:
  CMacAddress() = default;
  CMacAddress(const BYTE* bytes, DWORD count);
  bool valid() const { return valid_; }
  const std::string& text() const { return text_; }
  DWORD count() const { return count_; }

 private:
  BYTE bytes_[MAXLEN_PHYSADDR] = {};
  DWORD count_ = 0;
  std::string text_;
  bool valid_ = false;
};

class CArpTable {
 public:
  CArpTable();
  ~CArpTable();
  CArpTable(const CArpTable&) = delete;
  CArpTable& operator=(const CArpTable&) = delete;

  // 0 with the table read (empty when there is none), 1 without the IP
  // helper, 5 when memory runs out, 7 when the read fails.
  DWORD ReloadArpTable();
  // 0 with the MAC address of the peer's IPv4 address, 1 when the table has
  // none or the peer is not IPv4, else the code of ReloadArpTable.
  DWORD FindMacAddress(const CPeerAddress& peer, CMacAddress* mac);

 private:
  void FreeTable();
  HMODULE ipHelper_ = nullptr;
  PMIB_IPNETTABLE table_ = nullptr;
};

}  // namespace nimbrel
