// One SNMP question to a printer through WinSNMP: a session per question,
// the read community as context, a 5-second wait for the answer.
#pragma once

#include <string>
#include <vector>

#include "Nimbrel/peer_address.h"

namespace nimbrel {

// The object whose text names the kind of device.
inline constexpr const char* DEVICE_ID_OID = "1.3.6.1.4.1.11.2.3.9.4.2.1.1.3.11.0";

enum SnmpResult : DWORD { kSnmpOk = 0, kSnmpFailed = 1, kSnmpNoAnswer = 11, kSnmpNoMemory = 14 };

struct SnmpItem {
  std::string oid;
  std::string* result = nullptr;  // where the received octets go; none for an item only sent
};

struct SnmpRequest {
  bool get = true;
  std::vector<SnmpItem> items;
};

class CSnmpClient : public CPeerAddress {
 public:
  CSnmpClient() = default;
  ~CSnmpClient();
  CSnmpClient(const CSnmpClient&) = delete;
  CSnmpClient& operator=(const CSnmpClient&) = delete;

  // Opens a session to the peer with the community as context.
  void OpenSnmpSession(const CPeerAddress& peer, std::u16string_view community);
  void CloseSnmpSession();
  // The text of one object: 0, 11 when no valid answer came, 14 when the
  // request cannot be made, 1 on any other failure.
  DWORD GetSnmpText(const char* oid, std::string* text);
  // Sends the request from the first local IPv4 address that can send it and
  // reads the answer: 0, 11 or 1.
  DWORD RunSnmpRequest(SnmpRequest& request);

 private:
  HSNMP_SESSION session_ = nullptr;
  HANDLE event_ = nullptr;
  HSNMP_ENTITY destination_ = nullptr;
  HSNMP_CONTEXT context_ = nullptr;
  std::string community_;
};

// The session's callback: signals the event given as client data.
SNMPAPI_STATUS CALLBACK OnSnmpNotify(HSNMP_SESSION session, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                     LPVOID clientData);

}  // namespace nimbrel
