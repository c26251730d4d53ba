/*
 * Asks a printer for single SNMP objects through WinSNMP. OpenSnmpSession starts WinSNMP, creates
 * a session whose callback signals an auto-reset event, and stores the community context and the
 * destination entity. GetSnmpText wraps one GET item and formats the octets it receives.
 * RunSnmpRequest builds the binding list and PDU, sends it from the first local address that
 * accepts it, waits up to five seconds on the event, and then checks and reads the reply.
 * CloseSnmpSession runs before each new open and from the destructor.
 */
#include "Nimbrel/snmp_client.h"

#include <algorithm>
#include <cstring>

#include "Nimbrel/address_syntax.h"
#include "Nimbrel/net_probe.h"

namespace nimbrel {

namespace {

// Milliseconds to wait for the callback's signal.
constexpr DWORD kAnswerWait = 5000;

// The objects whose octets are an address, written as dotted numbers.
bool IsDottedObject(std::string_view oid) {
  // The octets of these objects are printed as dotted numbers rather than taken as text.
  return oid == "1.3.6.1.4.1.11.2.4.3.5.12.0" || oid == "1.3.6.1.4.1.11.2.4.3.5.13.0" ||
         oid == "1.3.6.1.4.1.11.2.4.3.5.2.0";
}

std::string Narrow(std::u16string_view text) {
  // Empty input returns early, as a zero length cannot be measured by WideCharToMultiByte.
  if (text.empty()) return {};
  const int wide = static_cast<int>(text.size());
  // The first call only measures; a failure gives 0, and max turns any negative result into an
  // empty string.
  const int bytes = WideCharToMultiByte(CP_ACP, 0, text.data(), wide, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(std::max(bytes, 0)), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), wide, narrow.data(), bytes, nullptr, nullptr);
  return narrow;
}

void FreeOid(smiOID* oid) { SnmpFreeDescriptor(SNMP_SYNTAX_OID, reinterpret_cast<smiLPOCTETS>(oid)); }

// The octets of an answer item: an octet string, read within its length.
bool ReadItem(HSNMP_VBL list, smiUINT32 index, std::string* octets) {
  smiOID name{};
  smiVALUE value{};
  if (SnmpGetVb(list, index, &name, &value) != SNMPAPI_SUCCESS) return false;
  FreeOid(&name);
  const bool isOctets = value.syntax == SNMP_SYNTAX_OCTETS || value.syntax == SNMP_SYNTAX_IPADDR;
  if (isOctets) {
    // A null pointer reads as empty whatever the length says.
    octets->assign(reinterpret_cast<const char*>(value.value.string.ptr), value.value.string.ptr ? value.value.string.len : 0);
    // Freed here, as the bytes are already copied into octets.
    SnmpFreeDescriptor(value.syntax, &value.value.string);
  } else if (value.syntax == SNMP_SYNTAX_OID) {
    // An OID value is freed too but does not count as octets; any other syntax fails the item.
    FreeOid(&value.value.oid);
  }
  return isOctets;
}

}  // namespace

SNMPAPI_STATUS CALLBACK OnSnmpNotify(HSNMP_SESSION, HWND, UINT, WPARAM, LPARAM, LPVOID clientData) {
  // Any notification from the session wakes the wait in RunSnmpRequest; the other arguments are
  // ignored.
  SetEvent(static_cast<HANDLE>(clientData));
  return 0;
}

CSnmpClient::~CSnmpClient() { CloseSnmpSession(); }

void CSnmpClient::OpenSnmpSession(const CPeerAddress& peer, std::u16string_view community) {
  // Reopening first closes the previous session and event.
  CloseSnmpSession();
  // Auto-reset and initially unsignalled, so each signal releases one wait.
  event_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  SnmpStartup(nullptr, nullptr, nullptr, nullptr, nullptr);
  session_ = SnmpCreateSession(nullptr, 0, OnSnmpNotify, event_);
  SnmpSetTranslateMode(SNMPAPI_UNTRANSLATED_V2);
  community_ = Narrow(community);
  // octets refers to the buffer of the member community_, not to a temporary.
  smiOCTETS octets{static_cast<smiUINT32>(community_.size()), reinterpret_cast<smiLPBYTE>(community_.data())};
  context_ = SnmpStrToContext(session_, &octets);
  destination_ = SnmpStrToEntity(session_, NormalizeAddressText(peer.ConversionText()).c_str());
  Assign(peer);
}

void CSnmpClient::CloseSnmpSession() {
  if (session_) {
    SnmpClose(session_);
    SnmpCleanup();
    session_ = nullptr;
    destination_ = nullptr;
    context_ = nullptr;
  }
  if (event_) CloseHandle(event_);
  event_ = nullptr;
}

DWORD CSnmpClient::GetSnmpText(const char* oid, std::string* text) {
  const bool dotted = IsDottedObject(oid);
  std::string octets;
  SnmpRequest request;
  try {
    // push_back may throw bad_alloc, which is reported as kSnmpNoMemory.
    request.items.push_back({oid, &octets});
  } catch (const std::bad_alloc&) {
    return kSnmpNoMemory;
  }
  const DWORD result = RunSnmpRequest(request);
  // Any failure leaves text empty before it is normalised.
  text->clear();
  if (result == kSnmpOk) {
    if (dotted) {
      *text = FormatDottedOctets(octets);
    } else {
      *text = octets.substr(0, octets.find('\0'));
    }
  }
  *text = NormalizeAddressText(*text);
  // An address keeps to the width of an address text; a device text is kept
  // whole, as the catalogue's patterns must see all of it.
  if (dotted && text->size() > kMaxAddressText) text->resize(kMaxAddressText);
  return result;
}

DWORD CSnmpClient::RunSnmpRequest(SnmpRequest& request) {
  HSNMP_VBL list = SnmpCreateVbl(session_, nullptr, nullptr);
  for (const auto& item : request.items) {
    smiOID oid{};
    SnmpStrToOid(item.oid.c_str(), &oid);
    // Index 0 appends a new binding with no value, one for each item, in the same order as items.
    SnmpSetVb(list, 0, &oid, nullptr);
    FreeOid(&oid);
  }
  HSNMP_PDU pdu = SnmpCreatePdu(session_, request.get ? SNMP_PDU_GET : SNMP_PDU_SET, 0, 0, 0, list);
  smiINT32 sentId = 0;
  // Keeps the request id so that the reply can be matched to this request.
  SnmpGetPduData(pdu, nullptr, &sentId, nullptr, nullptr, nullptr);
  // Clears any stale signal so that the wait below answers only to this send.
  ResetEvent(event_);
  const CNetProbe& probe = GetNetProbe();
  // Tries each local address as the source until one send succeeds; if none does, the wait still
  // runs to its full timeout.
  for (std::size_t i = 0; i < probe.LocalAddressCount(); ++i) {
    HSNMP_ENTITY source = SnmpStrToEntity(session_, probe.LocalAddress(i));
    const SNMPAPI_STATUS sent = SnmpSendMsg(session_, source, destination_, context_, pdu);
    if (source) SnmpFreeEntity(source);
    if (sent == SNMPAPI_SUCCESS) break;
  }
  // The result of the wait is not checked; SnmpRecvMsg decides whether an answer came.
  WaitForSingleObject(event_, kAnswerWait);

  DWORD result = kSnmpOk;
  HSNMP_ENTITY from = nullptr, to = nullptr;
  HSNMP_CONTEXT replyContext = nullptr;
  HSNMP_PDU reply = nullptr;
  if (SnmpRecvMsg(session_, &from, &to, &replyContext, &reply) != SNMPAPI_SUCCESS) {
    // SNMPAPI_NOOP means no message was waiting, which gives kSnmpNoAnswer (11); any other error
    // gives kSnmpFailed (1).
    result = SnmpGetLastError(session_) == SNMPAPI_NOOP ? kSnmpNoAnswer : kSnmpFailed;
  } else {
    smiINT type = 0, errorStatus = 0, errorIndex = 0;
    smiINT32 replyId = 0;
    HSNMP_VBL answer = nullptr;
    if (SnmpGetPduData(reply, &type, &replyId, &errorStatus, &errorIndex, &answer) != SNMPAPI_SUCCESS) {
      result = kSnmpFailed;
    } else {
      // Only the answer to this request, without error, counts.
      if (type != SNMP_PDU_RESPONSE || replyId != sentId || errorStatus != 0) result = kSnmpNoAnswer;
      smiUINT32 index = 1;
      for (auto& item : request.items) {
        // Bindings are numbered from 1 in send order, so index advances even for items with no
        // result; once the result fails, no further items are read.
        if (result == kSnmpOk && item.result && !ReadItem(answer, index, item.result)) result = kSnmpNoAnswer;
        ++index;
      }
      SnmpFreeVbl(answer);
    }
    SnmpFreePdu(reply);
  }
  SnmpFreePdu(pdu);
  SnmpFreeVbl(list);
  return result;
}

}  // namespace nimbrel
