// MxdcGetPDEVAdjustment: the XPS document converter asks for the imageable
// area, the image compression and the resolution of a page.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/win32.h"
#include "ui/devmode/devmode_init.h"
#include "ui/dll/print_properties.h"
#include "ui/paper/paper_tables.h"

namespace {

using namespace korla::ui;

constexpr SHORT kLastCustomPaperCode = 319;
constexpr LONG kEdgeMicrometres = 4000;

// The page size in dots of the DEVMODE's paper.
PaperMetrics PageOf(const DEVMODEW& dm) {
  PaperMetrics metrics{};
  const SHORT code = dm.dmPaperSize;
  const bool standard = std::find(PaperCodes.begin(), PaperCodes.end(), code) != PaperCodes.end();
  if (code >= kFirstCustomPaperCode && code <= kLastCustomPaperCode && dm.dmDriverExtra == kPrivateDevmodeSize) {
    const auto* priv = reinterpret_cast<const PrivateDevmode*>(reinterpret_cast<const BYTE*>(&dm) + dm.dmSize);
    GetPaperMetrics(priv, code, 0, &metrics, false);
  } else if (standard) {
    GetPaperMetrics(nullptr, code, 0, &metrics, false);
  } else {
    GetPaperMetrics(nullptr, UsesA4Paper() ? DMPAPER_A4 : DMPAPER_LETTER, 0, &metrics, false);
  }
  return metrics;
}

// Writes the page less 4 mm on every side, in micrometres.
bool SetImageableArea(PrintPropertyValue& value, const DEVMODEW* dm) {
  if (value.ePropertyType != kPropertyTypeBuffer || value.value.propertyBlob.cbBuf != 16 ||
      !value.value.propertyBlob.pBuf || !dm)
    return false;
  PaperMetrics page = PageOf(*dm);
  const LONG width = DotsToTenthMm(page.Width), length = DotsToTenthMm(page.Length);
  const LONG area[4] = {kEdgeMicrometres, kEdgeMicrometres, (width - 40) * 100, (length - 40) * 100};
  std::memcpy(value.value.propertyBlob.pBuf, area, sizeof area);
  return true;
}

}  // namespace

WINAPI_EXPORT HRESULT WINAPI MxdcGetPDEVAdjustment(HANDLE, ULONG, const DEVMODEW* pDevMode, ULONG, const VOID*, ULONG,
                                                   PrintPropertiesCollection* pPrintPropertiesCollection) {
  if (!pPrintPropertiesCollection || !pPrintPropertiesCollection->propertiesCollection ||
      pPrintPropertiesCollection->numberOfProperties == 0)
    return E_NOTIMPL;
  HRESULT answer = E_NOTIMPL;
  for (ULONG i = 0; i < pPrintPropertiesCollection->numberOfProperties; ++i) {
    PrintNamedProperty& property = pPrintPropertiesCollection->propertiesCollection[i];
    if (!property.propertyName) continue;
    const std::u16string_view name(property.propertyName);
    PrintPropertyValue& value = property.propertyValue;
    if (name == u"MxdcImageableArea") {
      if (!SetImageableArea(value, pDevMode)) break;
      answer = S_OK;
    } else if (name == u"MxdcImageCompressionType") {
      if (value.ePropertyType != kPropertyTypeInt32) break;
      value.value.propertyInt32 = 0;
      answer = S_OK;
    } else if (name == u"MxdcDotsPerInch") {
      if (value.ePropertyType != kPropertyTypeInt32) break;
      if (pDevMode && pDevMode->dmPrintQuality <= 0) {
        value.value.propertyInt32 = 600;
        answer = S_OK;
      }
    }
  }
  return answer;
}
