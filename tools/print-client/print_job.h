// Printing a document on a printer of the machine as an application does:
// the printer's DEVMODE with the user's choices, a printer DC, a document
// of pages, a progress line a page.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "platform/gdi/devmode.h"
#include "tools/print-client/document.h"

namespace korla::print {

// The user's choices; unset ones keep the printer's defaults.
struct PrintOptions {
  std::u16string printer;  // empty: the default printer
  std::u16string documentName = u"korla-print";
  std::u16string outputFile;  // a file for the job instead of the printer's port
  std::optional<SHORT> copies;
  std::optional<bool> collate;
  std::optional<SHORT> duplex;       // DMDUP_*
  std::optional<SHORT> orientation;  // DMORIENT_*
  std::optional<SHORT> paperSize;    // DMPAPER_*
  std::optional<SHORT> quality;      // dots per inch, or a DMRES_* value
  std::optional<SHORT> source;       // DMBIN_*
  std::optional<SHORT> scale;        // percent
  std::optional<DWORD> mediaType;    // DMMEDIA_*
};

// Prints the document; 0 when every page was printed, else 1 with the reason written to `errors`.
int PrintDocument(Document& document, const PrintOptions& options, std::ostream& progress, std::ostream& errors);

}  // namespace korla::print
