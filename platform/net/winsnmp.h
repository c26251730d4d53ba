// WinSNMP ("wsnmp32.dll") on Net-SNMP's message codec: sessions with a
// callback, entities (agent addresses), contexts (communities), OIDs,
// variable-binding lists and PDUs, SNMPv1/v2c over UDP.
#pragma once

#include "platform/kernel/types.h"

using smiINT = int;
using smiLPINT = smiINT*;
using smiINT32 = LONG;
using smiLPINT32 = smiINT32*;
using smiUINT32 = ULONG;
using smiBYTE = BYTE;
using smiLPBYTE = smiBYTE*;
using smiLPUINT32 = smiUINT32*;
using SNMPAPI_STATUS = smiUINT32;

struct smiOCTETS {
  smiUINT32 len;
  smiLPBYTE ptr;
};
using smiLPOCTETS = smiOCTETS*;
using smiLPCOCTETS = const smiOCTETS*;

struct smiOID {
  smiUINT32 len;
  smiLPUINT32 ptr;
};
using smiLPOID = smiOID*;
using smiLPCOID = const smiOID*;

struct smiCNTR64 {
  smiUINT32 hipart;
  smiUINT32 lopart;
};

struct smiVALUE {
  smiUINT32 syntax;
  union {
    smiINT32 sNumber;
    smiUINT32 uNumber;
    smiCNTR64 hNumber;
    smiOCTETS string;
    smiOID oid;
    smiBYTE empty;
  } value;
};
using smiLPVALUE = smiVALUE*;
using smiLPCVALUE = const smiVALUE*;

static_assert(sizeof(smiOCTETS) == 16 && sizeof(smiOID) == 16 && sizeof(smiVALUE) == 24);

KORLA_DECLARE_HANDLE(HSNMP_SESSION);
KORLA_DECLARE_HANDLE(HSNMP_ENTITY);
KORLA_DECLARE_HANDLE(HSNMP_CONTEXT);
KORLA_DECLARE_HANDLE(HSNMP_PDU);
KORLA_DECLARE_HANDLE(HSNMP_VBL);
using LPHSNMP_SESSION = HSNMP_SESSION*;
using LPHSNMP_ENTITY = HSNMP_ENTITY*;
using LPHSNMP_CONTEXT = HSNMP_CONTEXT*;
using LPHSNMP_PDU = HSNMP_PDU*;
using LPHSNMP_VBL = HSNMP_VBL*;

using SNMPAPI_CALLBACK = SNMPAPI_STATUS(CALLBACK*)(HSNMP_SESSION session, HWND window, UINT message, WPARAM wParam,
                                                   LPARAM lParam, LPVOID clientData);

#define SNMPAPI_FAILURE 0
#define SNMPAPI_SUCCESS 1

#define SNMPAPI_TRANSLATED 0
#define SNMPAPI_UNTRANSLATED_V1 1
#define SNMPAPI_UNTRANSLATED_V2 2
#define SNMPAPI_OFF 0
#define SNMPAPI_ON 1

#define SNMP_PDU_GET 0xA0
#define SNMP_PDU_GETNEXT 0xA1
#define SNMP_PDU_RESPONSE 0xA2
#define SNMP_PDU_SET 0xA3

#define SNMP_SYNTAX_INT 0x02
#define SNMP_SYNTAX_INT32 SNMP_SYNTAX_INT
#define SNMP_SYNTAX_OCTETS 0x04
#define SNMP_SYNTAX_NULL 0x05
#define SNMP_SYNTAX_OID 0x06
#define SNMP_SYNTAX_IPADDR 0x40
#define SNMP_SYNTAX_CNTR32 0x41
#define SNMP_SYNTAX_GAUGE32 0x42
#define SNMP_SYNTAX_TIMETICKS 0x43
#define SNMP_SYNTAX_OPAQUE 0x44
#define SNMP_SYNTAX_CNTR64 0x46
#define SNMP_SYNTAX_UINT32 0x47
#define SNMP_SYNTAX_NOSUCHOBJECT 0x80
#define SNMP_SYNTAX_NOSUCHINSTANCE 0x81
#define SNMP_SYNTAX_ENDOFMIBVIEW 0x82

#define SNMPAPI_ALLOC_ERROR 2
#define SNMPAPI_CONTEXT_INVALID 3
#define SNMPAPI_ENTITY_INVALID 5
#define SNMPAPI_INDEX_INVALID 7
#define SNMPAPI_NOOP 8
#define SNMPAPI_OID_INVALID 9
#define SNMPAPI_OPERATION_INVALID 10
#define SNMPAPI_PDU_INVALID 12
#define SNMPAPI_SESSION_INVALID 13
#define SNMPAPI_SYNTAX_INVALID 14
#define SNMPAPI_VBL_INVALID 15
#define SNMPAPI_MODE_INVALID 16
#define SNMPAPI_NOT_INITIALIZED 18
#define SNMPAPI_HWND_INVALID 20
#define SNMPAPI_OTHER_ERROR 99
#define SNMPAPI_TL_SRC_INVALID 105
#define SNMPAPI_TL_UNDELIVERABLE 104

WINAPI_EXPORT SNMPAPI_STATUS WINAPI SnmpStartup(smiUINT32* majorVersion, smiUINT32* minorVersion, smiUINT32* level,
                                                smiUINT32* translateMode, smiUINT32* retransmitMode);
WINAPI_EXPORT SNMPAPI_STATUS WINAPI SnmpCleanup();
WINAPI_EXPORT SNMPAPI_STATUS WINAPI SnmpSetTranslateMode(smiUINT32 translateMode);
WINAPI_EXPORT SNMPAPI_STATUS WINAPI SnmpGetLastError(HSNMP_SESSION session);

// Sessions notify through the callback only (window messages are not offered).
WINAPI_EXPORT HSNMP_SESSION WINAPI SnmpCreateSession(HWND window, UINT message, SNMPAPI_CALLBACK callback, LPVOID clientData);
WINAPI_EXPORT SNMPAPI_STATUS WINAPI SnmpClose(HSNMP_SESSION session);

WINAPI_EXPORT HSNMP_ENTITY WINAPI SnmpStrToEntity(HSNMP_SESSION session, LPCSTR address);
WINAPI_EXPORT SNMPAPI_STATUS WINAPI SnmpFreeEntity(HSNMP_ENTITY entity);
WINAPI_EXPORT HSNMP_CONTEXT WINAPI SnmpStrToContext(HSNMP_SESSION session, smiLPCOCTETS community);
WINAPI_EXPORT SNMPAPI_STATUS WINAPI SnmpFreeContext(HSNMP_CONTEXT context);
WINAPI_EXPORT SNMPAPI_STATUS WINAPI SnmpStrToOid(LPCSTR text, smiLPOID oid);
WINAPI_EXPORT SNMPAPI_STATUS WINAPI SnmpFreeDescriptor(smiUINT32 syntax, smiLPOCTETS descriptor);

WINAPI_EXPORT HSNMP_VBL WINAPI SnmpCreateVbl(HSNMP_SESSION session, smiLPCOID name, smiLPCVALUE value);
WINAPI_EXPORT SNMPAPI_STATUS WINAPI SnmpSetVb(HSNMP_VBL vbl, smiUINT32 index, smiLPCOID name, smiLPCVALUE value);
WINAPI_EXPORT SNMPAPI_STATUS WINAPI SnmpGetVb(HSNMP_VBL vbl, smiUINT32 index, smiLPOID name, smiLPVALUE value);
WINAPI_EXPORT SNMPAPI_STATUS WINAPI SnmpFreeVbl(HSNMP_VBL vbl);

WINAPI_EXPORT HSNMP_PDU WINAPI SnmpCreatePdu(HSNMP_SESSION session, smiINT type, smiINT32 requestId, smiINT errorStatus,
                                             smiINT errorIndex, HSNMP_VBL vbl);
WINAPI_EXPORT SNMPAPI_STATUS WINAPI SnmpGetPduData(HSNMP_PDU pdu, smiLPINT type, smiLPINT32 requestId,
                                                   smiLPINT errorStatus, smiLPINT errorIndex, LPHSNMP_VBL vbl);
WINAPI_EXPORT SNMPAPI_STATUS WINAPI SnmpFreePdu(HSNMP_PDU pdu);

WINAPI_EXPORT SNMPAPI_STATUS WINAPI SnmpSendMsg(HSNMP_SESSION session, HSNMP_ENTITY source, HSNMP_ENTITY destination,
                                                HSNMP_CONTEXT context, HSNMP_PDU pdu);
WINAPI_EXPORT SNMPAPI_STATUS WINAPI SnmpRecvMsg(HSNMP_SESSION session, LPHSNMP_ENTITY source, LPHSNMP_ENTITY destination,
                                                LPHSNMP_CONTEXT context, LPHSNMP_PDU pdu);
