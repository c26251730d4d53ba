/*
 * Makes one SNMPv1 GET. The peer text becomes a UDP transport name, the library is set up once,
 * and a session is opened with the community. The numeric OID is then parsed into a request, and
 * the answer is printed to standard output or reported on standard error.
 */
#include "Aerobind/net_snmp_get.h"

#include <arpa/inet.h>
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <cstdio>
#include <mutex>
#include <vector>

namespace aerobind {
namespace {

// The library is set up once per process, without configuration files or MIBs.
void InitNetSnmpOnce() {
  // call_once makes concurrent first calls wait for one setup instead of running init_snmp twice.
  static std::once_flag once;
  std::call_once(once, [] {
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE, 1);
    netsnmp_set_mib_directory("");
    init_snmp("aerobind");
  });
}

// The transport address of an address literal: UDP over IPv4 or IPv6 only,
// so that no prefix or path in the printer's text picks another transport.
std::string UdpPeer(const std::string& address) {
  unsigned char bytes[16];
  if (inet_pton(AF_INET, address.c_str(), bytes) == 1) return "udp:" + address;
  if (inet_pton(AF_INET6, address.c_str(), bytes) == 1) return "udp6:[" + address + "]";
  return {};
}

}  // namespace

int NetSnmpGet(const std::string& peer, const std::string& community, const char* oidText) {
  const std::string transport = UdpPeer(peer);
  if (transport.empty()) return 1;
  InitNetSnmpOnce();

  netsnmp_session settings;
  snmp_sess_init(&settings);
  settings.version = SNMP_VERSION_1;
  // peername and community are non-const pointers, so they get writable copies that outlive
  // snmp_close.
  std::string peerName = transport;
  std::vector<unsigned char> communityBytes(community.begin(), community.end());
  settings.peername = peerName.data();
  settings.community = communityBytes.data();
  settings.community_len = communityBytes.size();
  netsnmp_session* session = snmp_open(&settings);
  if (!session) {
    snmp_sess_perror("snmpget", &settings);
    return 1;
  }

  oid name[MAX_OID_LEN];
  size_t nameLength = MAX_OID_LEN;
  netsnmp_pdu* request = snmp_pdu_create(SNMP_MSG_GET);
  if (!read_objid(oidText, name, &nameLength)) {
    snmp_perror(oidText);
    snmp_free_pdu(request);
    snmp_close(session);
    return 1;
  }
  snmp_add_null_var(request, name, nameLength);

  int result = 1;
  netsnmp_pdu* response = nullptr;
  const int status = snmp_synch_response(session, request, &response);
  // errstat is read only after STAT_SUCCESS, when a response is set.
  if (status == STAT_SUCCESS && response->errstat == SNMP_ERR_NOERROR) {
    for (netsnmp_variable_list* v = response->variables; v; v = v->next_variable) print_variable(v->name, v->name_length, v);
    result = 0;
  } else if (status == STAT_SUCCESS) {
    std::fprintf(stderr, "Error in packet\nReason: %s\n", snmp_errstring(static_cast<int>(response->errstat)));
    result = 2;  // with its one variable, nothing remains to ask again
  } else if (status == STAT_TIMEOUT) {
    std::fprintf(stderr, "Timeout: No Response from %s.\n", peer.c_str());
  } else {
    snmp_sess_perror("snmpget", session);
  }
  if (response) snmp_free_pdu(response);
  snmp_close(session);
  return result;
}

}  // namespace aerobind
