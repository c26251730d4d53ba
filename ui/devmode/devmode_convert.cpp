#include "ui/devmode/devmode_convert.h"

#include "platform/kernel/errors.h"
#include "platform/spooler/driver_ui.h"
#include "ui/devmode/devmode_merge.h"

namespace {

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace

BOOL ConvertCallerDevmode(const DEVMODEW* input, DEVMODEW* output, LONG* count, DWORD mode) {
  if (!count) return Fail(ERROR_INVALID_PARAMETER);
  if (mode == CDM_CONVERT) {
    // The bytes written follow the layout the conversion picks, which is the
    // input's when the output has no driver version: both must fit.
    if (!output || !input || *count < 0 || static_cast<DWORD>(*count) < DWORD{output->dmSize} + output->dmDriverExtra ||
        static_cast<DWORD>(*count) < ConvertedDevmodeSize(output, input) || ConvertDevmode(output, input) == 0)
      return Fail(ERROR_INVALID_PARAMETER);
    *count = static_cast<LONG>(DWORD{output->dmSize} + output->dmDriverExtra);
    return TRUE;
  }
  if (mode == CDM_CONVERT351) {
    if (*count < kOldLayoutSize || !output) {
      *count = kOldLayoutSize;
      return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    output->dmSpecVersion = 0x320;
    output->dmDriverVersion = 0x350;
    output->dmSize = 192;
    output->dmDriverExtra = 112;
    if (ConvertDevmode(output, input) == 0) return Fail(ERROR_INVALID_PARAMETER);
    *count = kOldLayoutSize;
    return TRUE;
  }
  return FALSE;
}
