// The product key HKLM\Software\<key name>: the run's language and suffix,
// the network printer's address, a time stamp, the Program Files folder of
// the printer, scanner and scan-tool parts, and the product type.
#pragma once

#include "platform/kernel/types.h"

// 0 when every key and value was written, 3 at the first failing registry
// call (what was written stays). On 64-bit Windows the Wow6432Node key gets
// Language and Suffix too.
DWORD WriteProductRegistry(LPCWSTR keyName, LPCWSTR languageName, LPCWSTR suffix, LPCWSTR ipText, LPCWSTR ipTimeText);
// 0 with the Language of the first model of the model list that has a
// product key (output unchanged when it has none readable); 3 when none has.
DWORD ReadStoredLanguage(LPWSTR languageName);
