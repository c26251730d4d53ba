#include "platform/net/winsnmp.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/net/address_text.h"
#include "platform/net/host_socket.h"
#include "platform/net/snmp_codec.h"

using namespace korla::net;

namespace {

constexpr std::uint16_t kAgentPort = 161;
constexpr std::size_t kMaxDatagram = 65535;

struct Received {
  Endpoint from, to;
  snmp::Message message;
};

// A request on the wire, answered only by a response with its request id,
// version and community on its own connected socket (so from its agent).
struct Pending {
  std::shared_ptr<Socket> socket;
  snmp::Message request;
  Endpoint local, agent;
};

class Session {
 public:
  Session(SNMPAPI_CALLBACK callback, LPVOID clientData) : callback_(callback), clientData_(clientData) {}
  ~Session() { Stop(); }
  bool Start(HSNMP_SESSION handle);
  void Stop();
  void Add(Pending pending);
  std::optional<Received> Take();
  std::atomic<SNMPAPI_STATUS> lastError{0};
  std::atomic<std::int32_t> nextRequestId{1};

 private:
  void Run();
  void Receive(const std::shared_ptr<Socket>& socket);

  SNMPAPI_CALLBACK callback_;
  LPVOID clientData_;
  HSNMP_SESSION handle_ = nullptr;
  std::mutex mutex_;
  std::vector<Pending> pending_;
  std::deque<Received> queue_;
  int wake_[2] = {-1, -1};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

struct Pdu {
  smiINT type = SNMP_PDU_GET;
  smiINT32 requestId = 0;
  smiINT errorStatus = 0, errorIndex = 0;
  std::vector<snmp::Varbind> varbinds;
};

// Every object lives in the registry under its handle value and belongs to
// the session that made it; closing the session or the last SnmpCleanup
// frees what is left.
struct Registry {
  std::mutex mutex;
  int startups = 0;
  smiUINT32 translateMode = SNMPAPI_TRANSLATED;
  SNMPAPI_STATUS lastError = 0;  // of calls that name no valid session
  ULONG_PTR next = 0x1000;
  std::map<ULONG_PTR, std::shared_ptr<Session>> sessions;
  std::map<ULONG_PTR, std::pair<ULONG_PTR, Endpoint>> entities;
  std::map<ULONG_PTR, std::pair<ULONG_PTR, std::string>> contexts;
  std::map<ULONG_PTR, std::pair<ULONG_PTR, Pdu>> pdus;
  std::map<ULONG_PTR, std::pair<ULONG_PTR, std::vector<snmp::Varbind>>> vbls;
  std::set<void*> descriptors;
};

Registry& registry() {
  static Registry* r = new Registry;  // outlives the static destructors of callers
  return *r;
}

ULONG_PTR Key(const void* handle) { return reinterpret_cast<ULONG_PTR>(handle); }
template <class H>
H HandleOf(ULONG_PTR key) {
  return reinterpret_cast<H>(key);
}

// Files an object that `session` owns under a new handle.
template <class H, class T>
H AddOwned(Registry& r, std::map<ULONG_PTR, std::pair<ULONG_PTR, T>>& objects, ULONG_PTR session,
           std::type_identity_t<T> object) {
  const ULONG_PTR key = r.next++;
  objects.emplace(key, std::make_pair(session, std::move(object)));
  return HandleOf<H>(key);
}

// Records an error for a session (or for the task) and answers failure.
SNMPAPI_STATUS Fail(Registry& r, ULONG_PTR session, SNMPAPI_STATUS error) {
  auto it = r.sessions.find(session);
  if (it != r.sessions.end()) it->second->lastError = error;
  else r.lastError = error;
  return SNMPAPI_FAILURE;
}

template <class T>
T* NewDescriptor(Registry& r, std::size_t count) {
  T* p = new T[count ? count : 1]();
  r.descriptors.insert(p);
  return p;
}

void FreeOwnedBy(Registry& r, ULONG_PTR session) {
  std::erase_if(r.entities, [&](const auto& e) { return e.second.first == session; });
  std::erase_if(r.contexts, [&](const auto& e) { return e.second.first == session; });
  std::erase_if(r.pdus, [&](const auto& e) { return e.second.first == session; });
  std::erase_if(r.vbls, [&](const auto& e) { return e.second.first == session; });
}

std::optional<std::vector<std::uint32_t>> OidOf(smiLPCOID oid) {
  if (!oid || !oid->len || !oid->ptr || oid->len > 128) return std::nullopt;
  return std::vector<std::uint32_t>(oid->ptr, oid->ptr + oid->len);
}

std::optional<snmp::Value> ValueOf(smiLPCVALUE value) {
  snmp::Value out;
  if (!value) return out;
  out.syntax = value->syntax;
  switch (value->syntax) {
    case SNMP_SYNTAX_INT: out.number = value->value.sNumber; break;
    case SNMP_SYNTAX_CNTR32:
    case SNMP_SYNTAX_GAUGE32:
    case SNMP_SYNTAX_TIMETICKS:
    case SNMP_SYNTAX_UINT32: out.number = value->value.uNumber; break;
    case SNMP_SYNTAX_OCTETS:
    case SNMP_SYNTAX_IPADDR:
    case SNMP_SYNTAX_OPAQUE:
      if (value->value.string.len && !value->value.string.ptr) return std::nullopt;
      out.bytes.assign(value->value.string.ptr, value->value.string.ptr + value->value.string.len);
      break;
    case SNMP_SYNTAX_OID: {
      auto oid = OidOf(&value->value.oid);
      if (!oid) return std::nullopt;
      out.oid = *oid;
      break;
    }
    case SNMP_SYNTAX_NULL: break;
    default: return std::nullopt;
  }
  return out;
}

// --- Session -------------------------------------------------------------

bool Session::Start(HSNMP_SESSION handle) {
  handle_ = handle;
  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  thread_ = std::thread([this] { Run(); });
  return true;
}

void Session::Stop() {
  if (!thread_.joinable()) return;
  stop_ = true;
  [[maybe_unused]] auto n = ::write(wake_[1], "x", 1);
  if (thread_.get_id() == std::this_thread::get_id()) thread_.detach();  // closed from its own callback
  else thread_.join();
  ::close(wake_[0]);
  ::close(wake_[1]);
}

void Session::Add(Pending pending) {
  {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(pending));
  }
  [[maybe_unused]] auto n = ::write(wake_[1], "x", 1);
}

std::optional<Received> Session::Take() {
  std::lock_guard lock(mutex_);
  if (queue_.empty()) return std::nullopt;
  Received r = std::move(queue_.front());
  queue_.pop_front();
  return r;
}

void Session::Run() {
  while (!stop_) {
    std::vector<std::shared_ptr<Socket>> sockets;
    {
      std::lock_guard lock(mutex_);
      for (const auto& p : pending_) sockets.push_back(p.socket);
    }
    std::vector<pollfd> fds{{wake_[0], POLLIN, 0}};
    for (const auto& s : sockets) fds.push_back({s->fd(), POLLIN, 0});
    if (::poll(fds.data(), fds.size(), -1) <= 0) continue;
    if (fds[0].revents) {
      char drain[64];
      while (::read(wake_[0], drain, sizeof drain) > 0) {
      }
    }
    for (std::size_t i = 1; i < fds.size() && !stop_; ++i)
      if (fds[i].revents) Receive(sockets[i - 1]);
  }
}

void Session::Receive(const std::shared_ptr<Socket>& socket) {
  std::vector<std::uint8_t> datagram(kMaxDatagram);
  Endpoint from;
  const long n = ReceiveOnSocket(*socket, datagram.data(), datagram.size(), {}, &from);
  if (n <= 0) return;  // a refused port or an empty datagram
  const auto message = snmp::Decode({datagram.data(), static_cast<std::size_t>(n)});
  if (!message || message->pduType != SNMP_PDU_RESPONSE) return;
  std::int32_t requestId = 0;
  {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(pending_.begin(), pending_.end(), [&](const Pending& p) {
      return p.socket == socket && p.request.requestId == message->requestId && p.request.version == message->version &&
             p.request.community == message->community;
    });
    if (it == pending_.end()) return;
    queue_.push_back(Received{from, it->local, *message});
    requestId = message->requestId;
    pending_.erase(it);
  }
  if (callback_) callback_(handle_, nullptr, 0, 0, requestId, clientData_);
}

}  // namespace

// --- Start-up ------------------------------------------------------------

WINAPI_EXPORT SNMPAPI_STATUS WINAPI SnmpStartup(smiUINT32* majorVersion, smiUINT32* minorVersion, smiUINT32* level,
                                                smiUINT32* translateMode, smiUINT32* retransmitMode) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  ++r.startups;
  if (majorVersion) *majorVersion = 2;
  if (minorVersion) *minorVersion = 0;
  if (level) *level = 2;  // SNMPv1 and SNMPv2c
  if (translateMode) *translateMode = r.translateMode;
  if (retransmitMode) *retransmitMode = SNMPAPI_OFF;
  return SNMPAPI_SUCCESS;
}

WINAPI_EXPORT SNMPAPI_STATUS WINAPI SnmpCleanup() {
  auto& r = registry();
  std::map<ULONG_PTR, std::shared_ptr<Session>> closing;  // stopped outside the lock
  {
    std::lock_guard lock(r.mutex);
    if (r.startups == 0) return Fail(r, 0, SNMPAPI_NOT_INITIALIZED);
    if (--r.startups > 0) return SNMPAPI_SUCCESS;
    closing.swap(r.sessions);
    r.entities.clear();
    r.contexts.clear();
    r.pdus.clear();
    r.vbls.clear();
    for (void* p : r.descriptors) delete[] static_cast<std::uint8_t*>(p);
    r.descriptors.clear();
  }
  for (auto& [key, session] : closing) session->Stop();
  return SNMPAPI_SUCCESS;
}

WINAPI_EXPORT SNMPAPI_STATUS WINAPI SnmpSetTranslateMode(smiUINT32 translateMode) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  if (!r.startups) return Fail(r, 0, SNMPAPI_NOT_INITIALIZED);
  if (translateMode > SNMPAPI_UNTRANSLATED_V2) return Fail(r, 0, SNMPAPI_MODE_INVALID);
  r.translateMode = translateMode;
  return SNMPAPI_SUCCESS;
}

WINAPI_EXPORT SNMPAPI_STATUS WINAPI SnmpGetLastError(HSNMP_SESSION session) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.sessions.find(Key(session));
  return it != r.sessions.end() ? it->second->lastError.load() : r.lastError;
}

// --- Sessions ------------------------------------------------------------

WINAPI_EXPORT HSNMP_SESSION WINAPI SnmpCreateSession(HWND window, UINT, SNMPAPI_CALLBACK callback, LPVOID clientData) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  if (!r.startups) return (Fail(r, 0, SNMPAPI_NOT_INITIALIZED), nullptr);
  if (!callback) return (Fail(r, 0, window ? SNMPAPI_OPERATION_INVALID : SNMPAPI_HWND_INVALID), nullptr);
  const ULONG_PTR key = r.next++;
  auto session = std::make_shared<Session>(callback, clientData);
  if (!session->Start(HandleOf<HSNMP_SESSION>(key))) return (Fail(r, 0, SNMPAPI_ALLOC_ERROR), nullptr);
  r.sessions.emplace(key, std::move(session));
  return HandleOf<HSNMP_SESSION>(key);
}

WINAPI_EXPORT SNMPAPI_STATUS WINAPI SnmpClose(HSNMP_SESSION session) {
  auto& r = registry();
  std::shared_ptr<Session> closing;
  {
    std::lock_guard lock(r.mutex);
    auto it = r.sessions.find(Key(session));
    if (it == r.sessions.end()) return Fail(r, 0, SNMPAPI_SESSION_INVALID);
    closing = std::move(it->second);
    r.sessions.erase(it);
    FreeOwnedBy(r, Key(session));
  }
  closing->Stop();
  return SNMPAPI_SUCCESS;
}

// --- Entities, contexts, OIDs ---------------------------------------------

WINAPI_EXPORT HSNMP_ENTITY WINAPI SnmpStrToEntity(HSNMP_SESSION session, LPCSTR address) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  if (!r.sessions.count(Key(session))) return (Fail(r, 0, SNMPAPI_SESSION_INVALID), nullptr);
  if (!address) return (Fail(r, Key(session), SNMPAPI_ENTITY_INVALID), nullptr);
  // Untranslated entities are transport addresses: an IPv4 or IPv6 address.
  std::optional<Endpoint> endpoint;
  std::string_view text(address);
  if (text.find(':') == std::string_view::npos) {
    if (auto v4 = ParseIpv4Numbers(text)) {
      endpoint = Endpoint{};
      endpoint->family = Family::kIpv4;
      std::memcpy(endpoint->address.data(), &*v4, 4);
    }
  } else {
    endpoint = ParseAddressText(text, Family::kIpv6);
  }
  if (!endpoint || endpoint->port) return (Fail(r, Key(session), SNMPAPI_ENTITY_INVALID), nullptr);
  endpoint->port = kAgentPort;
  return AddOwned<HSNMP_ENTITY>(r, r.entities, Key(session), *endpoint);
}

WINAPI_EXPORT SNMPAPI_STATUS WINAPI SnmpFreeEntity(HSNMP_ENTITY entity) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  return r.entities.erase(Key(entity)) ? SNMPAPI_SUCCESS : Fail(r, 0, SNMPAPI_ENTITY_INVALID);
}

WINAPI_EXPORT HSNMP_CONTEXT WINAPI SnmpStrToContext(HSNMP_SESSION session, smiLPCOCTETS community) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  if (!r.sessions.count(Key(session))) return (Fail(r, 0, SNMPAPI_SESSION_INVALID), nullptr);
  if (!community || (community->len && !community->ptr) || community->len > 255)
    return (Fail(r, Key(session), SNMPAPI_CONTEXT_INVALID), nullptr);
  return AddOwned<HSNMP_CONTEXT>(r, r.contexts, Key(session),
                                 std::string(reinterpret_cast<const char*>(community->ptr), community->len));
}

WINAPI_EXPORT SNMPAPI_STATUS WINAPI SnmpFreeContext(HSNMP_CONTEXT context) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  return r.contexts.erase(Key(context)) ? SNMPAPI_SUCCESS : Fail(r, 0, SNMPAPI_CONTEXT_INVALID);
}

WINAPI_EXPORT SNMPAPI_STATUS WINAPI SnmpStrToOid(LPCSTR text, smiLPOID oid) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  if (!r.startups) return Fail(r, 0, SNMPAPI_NOT_INITIALIZED);
  if (!text || !oid) return Fail(r, 0, SNMPAPI_OID_INVALID);
  std::vector<smiUINT32> parts;
  const char* p = *text == '.' ? text + 1 : text;
  while (*p) {
    if (*p < '0' || *p > '9') return Fail(r, 0, SNMPAPI_OID_INVALID);
    std::uint64_t value = 0;
    while (*p >= '0' && *p <= '9') {
      value = value * 10 + static_cast<std::uint64_t>(*p++ - '0');
      if (value > 0xFFFFFFFFu) return Fail(r, 0, SNMPAPI_OID_INVALID);
    }
    parts.push_back(static_cast<smiUINT32>(value));
    if (*p == '.' && p[1]) ++p;
    else if (*p) return Fail(r, 0, SNMPAPI_OID_INVALID);
  }
  if (parts.size() < 2 || parts.size() > 128) return Fail(r, 0, SNMPAPI_OID_INVALID);
  oid->ptr = NewDescriptor<smiUINT32>(r, parts.size());
  std::copy(parts.begin(), parts.end(), oid->ptr);
  oid->len = static_cast<smiUINT32>(parts.size());
  return oid->len;
}

WINAPI_EXPORT SNMPAPI_STATUS WINAPI SnmpFreeDescriptor(smiUINT32, smiLPOCTETS descriptor) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  if (!descriptor) return Fail(r, 0, SNMPAPI_OPERATION_INVALID);
  void* p = descriptor->ptr;  // smiOCTETS and smiOID share their layout
  if (p && r.descriptors.erase(p)) delete[] static_cast<std::uint8_t*>(p);
  descriptor->ptr = nullptr;
  descriptor->len = 0;
  return SNMPAPI_SUCCESS;
}

// --- Variable-binding lists ------------------------------------------------

WINAPI_EXPORT HSNMP_VBL WINAPI SnmpCreateVbl(HSNMP_SESSION session, smiLPCOID name, smiLPCVALUE value) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  if (!r.sessions.count(Key(session))) return (Fail(r, 0, SNMPAPI_SESSION_INVALID), nullptr);
  std::vector<snmp::Varbind> list;
  if (name) {
    auto oid = OidOf(name);
    auto v = ValueOf(value);
    if (!oid) return (Fail(r, Key(session), SNMPAPI_OID_INVALID), nullptr);
    if (!v) return (Fail(r, Key(session), SNMPAPI_SYNTAX_INVALID), nullptr);
    list.push_back({*oid, *v});
  }
  return AddOwned<HSNMP_VBL>(r, r.vbls, Key(session), std::move(list));
}

WINAPI_EXPORT SNMPAPI_STATUS WINAPI SnmpSetVb(HSNMP_VBL vbl, smiUINT32 index, smiLPCOID name, smiLPCVALUE value) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.vbls.find(Key(vbl));
  if (it == r.vbls.end()) return Fail(r, 0, SNMPAPI_VBL_INVALID);
  auto& [session, list] = it->second;
  if (index > list.size()) return Fail(r, session, SNMPAPI_INDEX_INVALID);
  auto oid = OidOf(name);
  auto v = ValueOf(value);
  if (!oid) return Fail(r, session, SNMPAPI_OID_INVALID);
  if (!v) return Fail(r, session, SNMPAPI_SYNTAX_INVALID);
  if (index == 0) {
    list.push_back({*oid, *v});
    return static_cast<SNMPAPI_STATUS>(list.size());
  }
  list[index - 1] = {*oid, *v};
  return index;
}

WINAPI_EXPORT SNMPAPI_STATUS WINAPI SnmpGetVb(HSNMP_VBL vbl, smiUINT32 index, smiLPOID name, smiLPVALUE value) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.vbls.find(Key(vbl));
  if (it == r.vbls.end()) return Fail(r, 0, SNMPAPI_VBL_INVALID);
  const auto& [session, list] = it->second;
  if (index == 0 || index > list.size()) return Fail(r, session, SNMPAPI_INDEX_INVALID);
  const snmp::Varbind& vb = list[index - 1];
  if (name) {
    name->ptr = NewDescriptor<smiUINT32>(r, vb.name.size());
    std::copy(vb.name.begin(), vb.name.end(), name->ptr);
    name->len = static_cast<smiUINT32>(vb.name.size());
  }
  if (value) {
    *value = {};
    value->syntax = vb.value.syntax;
    switch (vb.value.syntax) {
      case SNMP_SYNTAX_INT: value->value.sNumber = static_cast<smiINT32>(vb.value.number); break;
      case SNMP_SYNTAX_CNTR64:
        value->value.hNumber.hipart = static_cast<smiUINT32>(static_cast<std::uint64_t>(vb.value.number) >> 32);
        value->value.hNumber.lopart = static_cast<smiUINT32>(vb.value.number);
        break;
      case SNMP_SYNTAX_OCTETS:
      case SNMP_SYNTAX_IPADDR:
      case SNMP_SYNTAX_OPAQUE:
        value->value.string.ptr = NewDescriptor<smiBYTE>(r, vb.value.bytes.size());
        std::copy(vb.value.bytes.begin(), vb.value.bytes.end(), value->value.string.ptr);
        value->value.string.len = static_cast<smiUINT32>(vb.value.bytes.size());
        break;
      case SNMP_SYNTAX_OID:
        value->value.oid.ptr = NewDescriptor<smiUINT32>(r, vb.value.oid.size());
        std::copy(vb.value.oid.begin(), vb.value.oid.end(), value->value.oid.ptr);
        value->value.oid.len = static_cast<smiUINT32>(vb.value.oid.size());
        break;
      default: value->value.uNumber = static_cast<smiUINT32>(vb.value.number); break;
    }
  }
  return SNMPAPI_SUCCESS;
}

WINAPI_EXPORT SNMPAPI_STATUS WINAPI SnmpFreeVbl(HSNMP_VBL vbl) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  return r.vbls.erase(Key(vbl)) ? SNMPAPI_SUCCESS : Fail(r, 0, SNMPAPI_VBL_INVALID);
}

// --- PDUs ------------------------------------------------------------------

WINAPI_EXPORT HSNMP_PDU WINAPI SnmpCreatePdu(HSNMP_SESSION session, smiINT type, smiINT32 requestId, smiINT errorStatus,
                                             smiINT errorIndex, HSNMP_VBL vbl) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  auto s = r.sessions.find(Key(session));
  if (s == r.sessions.end()) return (Fail(r, 0, SNMPAPI_SESSION_INVALID), nullptr);
  if (type < SNMP_PDU_GET || type > SNMP_PDU_SET) return (Fail(r, Key(session), SNMPAPI_PDU_INVALID), nullptr);
  Pdu pdu{type, requestId ? requestId : s->second->nextRequestId++, errorStatus, errorIndex, {}};
  if (vbl) {
    auto list = r.vbls.find(Key(vbl));
    if (list == r.vbls.end()) return (Fail(r, Key(session), SNMPAPI_VBL_INVALID), nullptr);
    pdu.varbinds = list->second.second;
  }
  return AddOwned<HSNMP_PDU>(r, r.pdus, Key(session), std::move(pdu));
}

WINAPI_EXPORT SNMPAPI_STATUS WINAPI SnmpGetPduData(HSNMP_PDU pdu, smiLPINT type, smiLPINT32 requestId, smiLPINT errorStatus,
                                                   smiLPINT errorIndex, LPHSNMP_VBL vbl) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.pdus.find(Key(pdu));
  if (it == r.pdus.end()) return Fail(r, 0, SNMPAPI_PDU_INVALID);
  const auto& [session, data] = it->second;
  if (type) *type = data.type;
  if (requestId) *requestId = data.requestId;
  if (errorStatus) *errorStatus = data.errorStatus;
  if (errorIndex) *errorIndex = data.errorIndex;
  if (vbl) *vbl = AddOwned<HSNMP_VBL>(r, r.vbls, session, data.varbinds);  // a copy the caller frees
  return SNMPAPI_SUCCESS;
}

WINAPI_EXPORT SNMPAPI_STATUS WINAPI SnmpFreePdu(HSNMP_PDU pdu) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  return r.pdus.erase(Key(pdu)) ? SNMPAPI_SUCCESS : Fail(r, 0, SNMPAPI_PDU_INVALID);
}

// --- Messages ----------------------------------------------------------------

WINAPI_EXPORT SNMPAPI_STATUS WINAPI SnmpSendMsg(HSNMP_SESSION session, HSNMP_ENTITY source, HSNMP_ENTITY destination,
                                                HSNMP_CONTEXT context, HSNMP_PDU pdu) {
  auto& r = registry();
  std::shared_ptr<Session> target;
  Pending pending;
  {
    std::lock_guard lock(r.mutex);
    auto s = r.sessions.find(Key(session));
    if (s == r.sessions.end()) return Fail(r, 0, SNMPAPI_SESSION_INVALID);
    target = s->second;
    auto dst = r.entities.find(Key(destination));
    auto ctx = r.contexts.find(Key(context));
    auto p = r.pdus.find(Key(pdu));
    if (dst == r.entities.end()) return Fail(r, Key(session), SNMPAPI_ENTITY_INVALID);
    if (ctx == r.contexts.end()) return Fail(r, Key(session), SNMPAPI_CONTEXT_INVALID);
    if (p == r.pdus.end()) return Fail(r, Key(session), SNMPAPI_PDU_INVALID);
    pending.agent = dst->second.second;
    if (source) {
      auto src = r.entities.find(Key(source));
      if (src == r.entities.end()) return Fail(r, Key(session), SNMPAPI_ENTITY_INVALID);
      pending.local = src->second.second;
      pending.local.port = 0;
    }
    const Pdu& data = p->second.second;
    pending.request.version = r.translateMode == SNMPAPI_UNTRANSLATED_V2 ? 1 : 0;
    pending.request.community = ctx->second.second;
    pending.request.pduType = static_cast<std::uint8_t>(data.type);
    pending.request.requestId = data.requestId;
    pending.request.errorStatus = data.errorStatus;
    pending.request.errorIndex = data.errorIndex;
    pending.request.varbinds = data.varbinds;
  }
  const auto bytes = snmp::Encode(pending.request);
  std::lock_guard lock(r.mutex);
  if (bytes.empty()) return Fail(r, Key(session), SNMPAPI_PDU_INVALID);
  pending.socket = OpenSocket(pending.agent.family, 2 /* datagram */, 0);
  if (!pending.socket) return Fail(r, Key(session), SNMPAPI_TL_UNDELIVERABLE);
  if (pending.local.family != Family::kUnspecified &&
      (pending.local.family != pending.agent.family || !BindSocket(*pending.socket, pending.local)))
    return Fail(r, Key(session), SNMPAPI_TL_SRC_INVALID);
  // Connected, the socket takes datagrams from the agent's address and port only.
  if (!ConnectSocket(*pending.socket, pending.agent) || SendOnSocket(*pending.socket, bytes.data(), bytes.size(), nullptr) < 0)
    return Fail(r, Key(session), SNMPAPI_TL_UNDELIVERABLE);
  target->Add(std::move(pending));
  return SNMPAPI_SUCCESS;
}

WINAPI_EXPORT SNMPAPI_STATUS WINAPI SnmpRecvMsg(HSNMP_SESSION session, LPHSNMP_ENTITY source, LPHSNMP_ENTITY destination,
                                                LPHSNMP_CONTEXT context, LPHSNMP_PDU pdu) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  auto s = r.sessions.find(Key(session));
  if (s == r.sessions.end()) return Fail(r, 0, SNMPAPI_SESSION_INVALID);
  auto received = s->second->Take();
  if (!received) return Fail(r, Key(session), SNMPAPI_NOOP);
  const ULONG_PTR owner = Key(session);
  const auto& m = received->message;
  if (source) *source = AddOwned<HSNMP_ENTITY>(r, r.entities, owner, received->from);
  if (destination) *destination = AddOwned<HSNMP_ENTITY>(r, r.entities, owner, received->to);
  if (context) *context = AddOwned<HSNMP_CONTEXT>(r, r.contexts, owner, m.community);
  if (pdu) *pdu = AddOwned<HSNMP_PDU>(r, r.pdus, owner, Pdu{m.pduType, m.requestId, m.errorStatus, m.errorIndex, m.varbinds});
  return SNMPAPI_SUCCESS;
}
