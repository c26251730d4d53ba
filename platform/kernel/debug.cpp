#include "platform/kernel/debug.h"

#include "platform/kernel/machine.h"
#include "platform/kernel/narrow.h"
#include "platform/kernel/text.h"

WINAPI_EXPORT void WINAPI OutputDebugStringW(LPCWSTR text) {
  if (text) korla::machine::AppendDebugLog(korla::text::Utf16ToUtf8(korla::text::View(text)));
}

WINAPI_EXPORT void WINAPI OutputDebugStringA(LPCSTR text) {
  if (text) korla::machine::AppendDebugLog(korla::text::Utf16ToUtf8(korla::kernel::Widen(text)));
}
