// The monitor's command line: two "0x"-prefixed hexadecimal values, the
// first the inherited read handle of the status pipe.
#pragma once

#include "platform/win32.h"

namespace korla::wardlet {

// The value after the first "0x" of an argument, read as the system's
// wide-text conversion reads base 16 and sign-extended from 32 bits; 0 for
// an argument without "0x".
HANDLE ParseHandleArgument(LPCWSTR argument);

// The pipe handle of a full command line (program name first); 0 when the
// line has no first argument.
HANDLE PipeHandleOfCommandLine(LPCWSTR commandLine);

}  // namespace korla::wardlet
