#include "tools/print-client/print_job.h"

#include <vector>

#include "platform/gdi/printer/spooler_printer.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/text.h"
#include "platform/spooler/winspool.h"

namespace korla::print {
namespace {

std::u16string DefaultPrinter() {
  DWORD size = 0;
  GetDefaultPrinterW(nullptr, &size);
  if (size == 0) return {};
  std::u16string name(size, u'\0');
  if (!GetDefaultPrinterW(name.data(), &size)) return {};
  name.resize(name.find(u'\0') == std::u16string::npos ? name.size() : name.find(u'\0'));
  return name;
}

// The printer's DEVMODE with the choices merged in by its driver; a plain
// DEVMODE of the choices when the driver has no document properties.
std::vector<BYTE> ChosenDevmode(std::u16string printer, const PrintOptions& options) {
  DEVMODEW choices{};
  choices.dmSize = sizeof(DEVMODEW);
  choices.dmSpecVersion = DM_SPECVERSION;
  auto set = [&](auto& field, const auto& value, DWORD flag) {
    if (!value) return;
    field = static_cast<std::remove_reference_t<decltype(field)>>(*value);
    choices.dmFields |= flag;
  };
  set(choices.dmCopies, options.copies, DM_COPIES);
  if (options.collate) set(choices.dmCollate, std::optional<SHORT>(*options.collate ? DMCOLLATE_TRUE : DMCOLLATE_FALSE), DM_COLLATE);
  set(choices.dmDuplex, options.duplex, DM_DUPLEX);
  set(choices.dmOrientation, options.orientation, DM_ORIENTATION);
  set(choices.dmPaperSize, options.paperSize, DM_PAPERSIZE);
  set(choices.dmPrintQuality, options.quality, DM_PRINTQUALITY);
  set(choices.dmDefaultSource, options.source, DM_DEFAULTSOURCE);
  set(choices.dmScale, options.scale, DM_SCALE);
  set(choices.dmMediaType, options.mediaType, DM_MEDIATYPE);
  auto* plain = reinterpret_cast<const BYTE*>(&choices);

  HANDLE handle = nullptr;
  if (!OpenPrinterW(printer.data(), &handle, nullptr)) return std::vector<BYTE>(plain, plain + sizeof choices);
  std::vector<BYTE> merged;
  LONG size = DocumentPropertiesW(nullptr, handle, printer.data(), nullptr, nullptr, 0);
  if (size >= static_cast<LONG>(sizeof(DEVMODEW))) {
    std::vector<BYTE> buffer(static_cast<std::size_t>(size));
    auto* out = reinterpret_cast<DEVMODEW*>(buffer.data());
    if (DocumentPropertiesW(nullptr, handle, printer.data(), out, nullptr, DM_OUT_BUFFER) == IDOK &&
        DocumentPropertiesW(nullptr, handle, printer.data(), out, &choices, DM_IN_BUFFER | DM_OUT_BUFFER) == IDOK)
      merged = std::move(buffer);
  }
  ClosePrinter(handle);
  if (merged.empty()) merged.assign(plain, plain + sizeof choices);
  return merged;
}

}  // namespace

int PrintDocument(Document& document, const PrintOptions& options, std::ostream& progress, std::ostream& errors) {
  std::u16string printer = options.printer.empty() ? DefaultPrinter() : options.printer;
  if (printer.empty()) {
    errors << "korla-print: no printer given and no default printer: name one with --printer NAME "
              "(korla-machine printers lists them) or make one the default with korla-machine default-printer NAME\n";
    return 1;
  }
  std::string printerName = text::Utf16ToUtf8(printer);
  std::vector<BYTE> devmode = ChosenDevmode(printer, options);
  HDC dc = CreateDCW(u"WINSPOOL", printer.c_str(), nullptr, reinterpret_cast<const DEVMODEW*>(devmode.data()));
  if (!dc) {
    errors << "korla-print: cannot open printer \"" << printerName << "\" (error " << GetLastError() << ")\n";
    return 1;
  }
  SIZE area{GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
  int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  DOCINFOW info{sizeof(DOCINFOW), options.documentName.c_str(), options.outputFile.empty() ? nullptr : options.outputFile.c_str(), nullptr, 0};
  int result = 0;
  if (StartDocW(dc, &info) <= 0) {
    errors << "korla-print: the printer refused the document (error " << GetLastError() << ")\n";
    result = 1;
  }
  for (int page = 0; result == 0 && page < document.pages(); ++page) {
    std::string error;
    if (StartPage(dc) <= 0) {
      error = "the printer refused page " + std::to_string(page + 1);
    } else if (document.DrawPage(dc, page, area, dpi, &error) && EndPage(dc) <= 0) {
      error = "the printer failed on page " + std::to_string(page + 1);
    }
    if (!error.empty()) {
      errors << "korla-print: " << error << "\n";
      AbortDoc(dc);
      result = 1;
      break;
    }
    progress << "korla-print: page " << page + 1 << " of " << document.pages() << " sent to " << printerName << "\n" << std::flush;
  }
  if (result == 0 && EndDoc(dc) <= 0) {
    errors << "korla-print: the document could not be finished\n";
    result = 1;
  }
  DeleteDC(dc);
  return result;
}

}  // namespace korla::print
