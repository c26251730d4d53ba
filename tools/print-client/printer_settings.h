// The DEVMODE a job prints with, made as applications make it: the printer's
// own DEVMODE from its driver, the person's choices set in it with their
// field bits, and the driver's merge of the two. Choices the printer does not
// offer, or that the merge changed, are told in words.
#pragma once

#include <string>
#include <vector>

#include "platform/kernel/types.h"
#include "tools/print-client/print_options.h"

namespace korla::print {

struct PrinterSettings {
  std::vector<BYTE> devmode;       // the merged DEVMODE with its private part; empty when the driver gave none
  std::vector<std::string> notes;  // a line for each choice refused or changed, with what prints instead
};

// `printer` is an open printer handle of the printer `name`.
PrinterSettings ChooseSettings(HANDLE printer, const std::u16string& name, const PrintOptions& options);

}  // namespace korla::print
