// Escapes: the support query and raw data passed through to the printer.
#include <cstring>

#include "driver/driver_hooks.h"
#include "driver/driver_pdev.h"
#include "driver/printer_sink.h"
#include "platform/kernel/errors.h"

namespace {
constexpr ULONG kEscapeNothing = 17;  // answered as supported, does nothing
}  // namespace

ULONG DrvEscape(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG, PVOID) {
  korla::render::DriverPDev* pdev = korla::render::PDevFromSurface(pso);
  if (!pdev) return 0;
  switch (iEsc) {
    case QUERYESCSUPPORT: {
      if (cjIn != sizeof(ULONG) || !pvIn) return 0;
      ULONG escape;
      std::memcpy(&escape, pvIn, sizeof escape);
      return escape == QUERYESCSUPPORT || escape == kEscapeNothing || escape == PASSTHROUGH;
    }
    case kEscapeNothing:
      return 0;
    case PASSTHROUGH: {
      if (!pvIn || cjIn <= 2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      const auto* bytes = static_cast<const std::uint8_t*>(pvIn);
      const ULONG count = bytes[0] | bytes[1] << 8;
      if (count == 0 || count > cjIn - 2) {
        SetLastError(ERROR_INVALID_DATA);
        return 0;
      }
      // The pages being compressed and a job header still held in the store go out first, so that the raw data follow them.
      korla::render::PrinterSink printer(pdev->PrinterHandle);
      if (!korla::render::WritePendingPages(*pdev) || !pdev->Store.ReleaseHeader(printer)) return 0;
      DWORD written = 0;
      const BOOL sent = EngWritePrinter(pdev->PrinterHandle, const_cast<std::uint8_t*>(bytes + 2), count, &written);
      return sent && written == count ? count : 0;
    }
    default:
      SetLastError(ERROR_INVALID_FUNCTION);
      return 0;
  }
}
