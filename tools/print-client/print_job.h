// Printing a document on a printer of the machine as an application does:
// the printer's DEVMODE with the user's choices, a printer DC, a document
// of pages, a progress line a page, and a look at the job once it is done.
#pragma once

#include <ostream>

#include "tools/print-client/document.h"
#include "tools/print-client/print_options.h"

namespace korla::print {

// Prints the document under options.documentName; 0 when it reached the printer (or the output
// file), else 1 with the reason written to `errors`. Choices the printer refused or changed are
// written to `errors` too, without failing the job.
int PrintDocument(Document& document, const PrintOptions& options, std::ostream& progress, std::ostream& errors);

}  // namespace korla::print
