// Whether the driver runs inside a given program.
#pragma once

#include "platform/kernel/types.h"

namespace korla::ui {

inline constexpr char16_t kFilterPipelineHost[] = u"printfilterpipelinesvc.exe";
inline constexpr char16_t kPublisherHost[] = u"MSPUB.EXE";

// True when the current process's executable has this file name, in any case.
bool IsHostProcess(LPCWSTR fileName);

}  // namespace korla::ui
