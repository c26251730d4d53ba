// The named property collection the XPS document converter hands the driver
// UI DLL to adjust, with its Windows x64 layout.
#pragma once

#include <cstddef>

#include "platform/kernel/types.h"

enum EPrintPropertyType : INT {
  kPropertyTypeString = 1,
  kPropertyTypeInt32 = 2,
  kPropertyTypeInt64 = 3,
  kPropertyTypeByte = 4,
  kPropertyTypeTime = 5,
  kPropertyTypeDevMode = 6,
  kPropertyTypeSD = 7,
  kPropertyTypeNotificationReply = 8,
  kPropertyTypeNotificationOptions = 9,
  kPropertyTypeBuffer = 10,
};

struct PrintPropertyValue {
  EPrintPropertyType ePropertyType;
  union {
    BYTE propertyByte;
    PWSTR propertyString;
    LONG propertyInt32;
    LONGLONG propertyInt64;
    struct {
      DWORD cbBuf;
      LPVOID pBuf;
    } propertyBlob;
  } value;
};

struct PrintNamedProperty {
  WCHAR* propertyName;
  PrintPropertyValue propertyValue;
};

struct PrintPropertiesCollection {
  ULONG numberOfProperties;
  PrintNamedProperty* propertiesCollection;
};

static_assert(sizeof(PrintPropertyValue) == 24 && offsetof(PrintPropertyValue, value) == 8);
static_assert(sizeof(PrintNamedProperty) == 32 && offsetof(PrintNamedProperty, propertyValue) == 8);
static_assert(sizeof(PrintPropertiesCollection) == 16 && offsetof(PrintPropertiesCollection, propertiesCollection) == 8);
