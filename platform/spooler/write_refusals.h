// A test switch of the spooler: a printer that is not ready. The count of
// WritePrinter calls still to refuse is kept in the machine's runtime folder,
// so that it reaches every process of the machine and ends with it.
#pragma once

#include "platform/kernel/types.h"

namespace korla::spooler {

// The next `count` WritePrinter calls of the machine fail with
// ERROR_NOT_READY and nothing written; 0 turns the switch off.
KORLA_EXPORT void RefuseNextWrites(DWORD count);

// Takes one refusal when any is left; false when the write may go ahead.
bool TakeWriteRefusal();

}  // namespace korla::spooler
