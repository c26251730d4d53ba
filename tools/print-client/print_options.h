// What the person asked for on korla-print's command line: the document, the
// printer and the page settings, read from the arguments with the reason for
// any argument that cannot be taken.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/devmode.h"

namespace korla::print {

// The user's choices; unset ones keep the printer's defaults.
struct PrintOptions {
  std::u16string printer;       // empty: the default printer
  std::u16string documentName;  // empty: named after the document
  std::u16string outputFile;    // a file for the job instead of the printer's port
  std::optional<SHORT> copies;
  std::optional<bool> collate;
  std::optional<SHORT> duplex;       // DMDUP_*
  std::optional<SHORT> orientation;  // DMORIENT_*
  std::optional<SHORT> paperSize;    // DMPAPER_*
  std::optional<SHORT> quality;      // dots per inch
  std::optional<SHORT> source;       // DMBIN_*
  std::optional<SHORT> scale;        // percent
  std::optional<DWORD> mediaType;    // DMMEDIA_*
  bool preferences = false;          // show the printer's preferences before printing
};

struct CommandLine {
  PrintOptions options;
  std::string document = "test";  // "test" or a file
  bool help = false;
  std::string error;  // why the arguments cannot be taken; empty when they can
};

// Reads korla-print's arguments (without the program name).
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The usage text, one line an option.
extern const char kUsage[];

}  // namespace korla::print
