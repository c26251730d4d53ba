#include "platform/net/snmp_codec.h"

// clang-format off
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/library/snmp_impl.h>
// clang-format on

#include <cstdlib>
#include <cstring>
#include <memory>

namespace korla::net::snmp {
namespace {

struct PduDeleter {
  void operator()(netsnmp_pdu* p) const { snmp_free_pdu(p); }
};
using PduPtr = std::unique_ptr<netsnmp_pdu, PduDeleter>;

bool AddVarbind(netsnmp_pdu* pdu, const Varbind& v) {
  std::vector<oid> name(v.name.begin(), v.name.end());
  const Value& value = v.value;
  switch (value.syntax) {
    case ASN_INTEGER: {
      long n = static_cast<long>(value.number);
      return snmp_pdu_add_variable(pdu, name.data(), name.size(), ASN_INTEGER, &n, sizeof n);
    }
    case ASN_COUNTER:
    case ASN_GAUGE:
    case ASN_TIMETICKS:
    case ASN_UINTEGER: {
      u_long n = static_cast<u_long>(value.number);
      return snmp_pdu_add_variable(pdu, name.data(), name.size(), static_cast<u_char>(value.syntax), &n, sizeof n);
    }
    case ASN_OCTET_STR:
    case ASN_IPADDRESS:
    case ASN_OPAQUE:
      return snmp_pdu_add_variable(pdu, name.data(), name.size(), static_cast<u_char>(value.syntax), value.bytes.data(),
                                   value.bytes.size());
    case ASN_OBJECT_ID: {
      std::vector<oid> o(value.oid.begin(), value.oid.end());
      return snmp_pdu_add_variable(pdu, name.data(), name.size(), ASN_OBJECT_ID, o.data(), o.size() * sizeof(oid));
    }
    default:
      return snmp_pdu_add_variable(pdu, name.data(), name.size(), ASN_NULL, nullptr, 0);
  }
}

Value ValueOf(const netsnmp_variable_list* v) {
  Value out;
  out.syntax = v->type;
  switch (v->type) {
    case ASN_INTEGER:
      if (v->val.integer) out.number = *v->val.integer;
      break;
    case ASN_COUNTER:
    case ASN_GAUGE:
    case ASN_TIMETICKS:
    case ASN_UINTEGER:
      if (v->val.integer) out.number = static_cast<std::uint32_t>(*v->val.integer);
      break;
    case ASN_COUNTER64:
      if (v->val.counter64)
        out.number = static_cast<std::int64_t>((static_cast<std::uint64_t>(v->val.counter64->high) << 32) | (v->val.counter64->low & 0xFFFFFFFFu));
      break;
    case ASN_OCTET_STR:
    case ASN_IPADDRESS:
    case ASN_OPAQUE:
      if (v->val.string) out.bytes.assign(v->val.string, v->val.string + v->val_len);
      break;
    case ASN_OBJECT_ID:
      if (v->val.objid)
        for (std::size_t i = 0; i < v->val_len / sizeof(oid); ++i) out.oid.push_back(static_cast<std::uint32_t>(v->val.objid[i]));
      break;
    default:
      break;
  }
  return out;
}

}  // namespace

std::vector<std::uint8_t> Encode(const Message& message) {
  PduPtr pdu(snmp_pdu_create(message.pduType));
  if (!pdu) return {};
  pdu->version = message.version;
  pdu->reqid = message.requestId;
  pdu->msgid = message.requestId;
  pdu->errstat = message.errorStatus;
  pdu->errindex = message.errorIndex;
  for (const auto& v : message.varbinds)
    if (!AddVarbind(pdu.get(), v)) return {};
  pdu->community = static_cast<u_char*>(std::malloc(message.community.size() + 1));  // freed with the PDU
  if (!pdu->community) return {};
  std::memcpy(pdu->community, message.community.data(), message.community.size());
  pdu->community_len = message.community.size();
  netsnmp_session session;
  snmp_sess_init(&session);
  session.version = message.version;
  session.community = reinterpret_cast<u_char*>(const_cast<char*>(message.community.data()));
  session.community_len = message.community.size();

  size_t size = 1500;
  auto* buffer = static_cast<u_char*>(std::malloc(size));
  size_t offset = 0;
  std::vector<std::uint8_t> out;
  const bool reverse = netsnmp_ds_get_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_REVERSE_ENCODE);
  if (reverse) {
    if (buffer && snmp_build(&buffer, &size, &offset, &session, pdu.get()) == 0)
      out.assign(buffer + size - offset, buffer + size);
  } else {
    size_t left = size;
    if (buffer && snmp_build(&buffer, &left, &offset, &session, pdu.get()) == 0) out.assign(buffer, buffer + size - left);
  }
  std::free(buffer);
  return out;
}

std::optional<Message> Decode(std::span<const std::uint8_t> datagram) {
  if (datagram.empty() || datagram.size() > 65535) return std::nullopt;
  std::vector<u_char> data(datagram.begin(), datagram.end());
  size_t length = data.size();
  u_char community[256];
  size_t communityLength = sizeof community;
  long version = -1;
  u_char* pduData = snmp_comstr_parse(data.data(), &length, community, &communityLength, &version);
  if (!pduData || (version != SNMP_VERSION_1 && version != SNMP_VERSION_2c)) return std::nullopt;
  PduPtr pdu(static_cast<netsnmp_pdu*>(std::calloc(1, sizeof(netsnmp_pdu))));
  if (!pdu) return std::nullopt;
  pdu->version = version;
  if (snmp_pdu_parse(pdu.get(), pduData, &length) != 0) return std::nullopt;
  Message out;
  out.version = version;
  out.community.assign(reinterpret_cast<const char*>(community), communityLength);
  out.pduType = static_cast<std::uint8_t>(pdu->command);
  out.requestId = static_cast<std::int32_t>(pdu->reqid);
  out.errorStatus = static_cast<std::int32_t>(pdu->errstat);
  out.errorIndex = static_cast<std::int32_t>(pdu->errindex);
  for (const netsnmp_variable_list* v = pdu->variables; v; v = v->next_variable) {
    Varbind vb;
    vb.name.assign(v->name, v->name + v->name_length);
    vb.value = ValueOf(v);
    out.varbinds.push_back(std::move(vb));
  }
  return out;
}

}  // namespace korla::net::snmp
