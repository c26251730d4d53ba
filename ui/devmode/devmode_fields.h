// Access to the settings record by field: private fields by name through a
// table of descriptors, public fields by their DM_ bit.
#pragma once

#include <cstddef>

#include "platform/kernel/errors.h"
#include "platform/kernel/strings.h"
#include "ui/devmode/driver_devmode.h"

#ifndef E_PENDING
#define E_PENDING static_cast<HRESULT>(0x8000000Au)
#endif

// Public-field id of the private ReverseOrder.
inline constexpr DWORD kReverseOrderFieldId = 0x404000;
// Public-field id that marks the paper as a form of its own size.
inline constexpr DWORD kCustomFormFieldId = 0x7FFF;

inline constexpr std::size_t kDevmodeFieldSlots = 77;

struct DevmodeFieldDesc {
  char Name[20];
  INT Width;
  INT Offset;
};
static_assert(sizeof(DevmodeFieldDesc) == 28);

// What the field accessors work on: the record's two parts and the table.
struct DevmodeFieldContext {
  DEVMODEW* Public;
  PrivateDevmode* Private;
  DevmodeFieldDesc Fields[kDevmodeFieldSlots];
};

void BuildDevmodeFieldTable(DevmodeFieldContext* context);
HRESULT GetPrivateField(const DevmodeFieldContext* context, const char* name, void* buffer, INT size);
HRESULT SetPrivateField(DevmodeFieldContext* context, const char* name, const void* data, INT size);
HRESULT GetPublicField(DevmodeFieldContext* context, DWORD id, SHORT* value);
HRESULT SetPublicField(DevmodeFieldContext* context, DWORD id, SHORT value);
