// Activation contexts: made from a module's manifest resource, activated on a
// per-thread stack around calls that must see the manifest's dependencies
// (the common controls, version 6). The window system has one version of the
// common controls, so a context carries only its manifest's identity; the
// stack and the failures are kept as Windows keeps them.
#pragma once

#include <cstddef>

#include "platform/kernel/types.h"

struct ACTCTXW {
  ULONG cbSize;
  DWORD dwFlags;
  LPCWSTR lpSource;
  USHORT wProcessorArchitecture;
  LANGID wLangId;
  LPCWSTR lpAssemblyDirectory;
  LPCWSTR lpResourceName;
  LPCWSTR lpApplicationName;
  HMODULE hModule;
};
using PACTCTXW = ACTCTXW*;
using PCACTCTXW = const ACTCTXW*;
static_assert(sizeof(ACTCTXW) == 56 && offsetof(ACTCTXW, lpResourceName) == 32 && offsetof(ACTCTXW, hModule) == 48);

#define RT_MANIFEST MAKEINTRESOURCEW(24)
#define CREATEPROCESS_MANIFEST_RESOURCE_ID 1
#define ISOLATIONAWARE_MANIFEST_RESOURCE_ID 2

#define ACTCTX_FLAG_PROCESSOR_ARCHITECTURE_VALID 0x00000001
#define ACTCTX_FLAG_LANGID_VALID 0x00000002
#define ACTCTX_FLAG_ASSEMBLY_DIRECTORY_VALID 0x00000004
#define ACTCTX_FLAG_RESOURCE_NAME_VALID 0x00000008
#define ACTCTX_FLAG_SET_PROCESS_DEFAULT 0x00000010
#define ACTCTX_FLAG_APPLICATION_NAME_VALID 0x00000020
#define ACTCTX_FLAG_HMODULE_VALID 0x00000080

#define DEACTIVATE_ACTCTX_FLAG_FORCE_EARLY_DEACTIVATION 0x00000001

#define ERROR_SXS_CANT_GEN_ACTCTX 14001L
#define ERROR_SXS_EARLY_DEACTIVATION 14084L
#define ERROR_SXS_INVALID_DEACTIVATION 14085L

// CreateActCtxW answers INVALID_HANDLE_VALUE on failure.
WINAPI_EXPORT HANDLE WINAPI CreateActCtxW(PCACTCTXW context);
WINAPI_EXPORT void WINAPI AddRefActCtx(HANDLE context);
WINAPI_EXPORT void WINAPI ReleaseActCtx(HANDLE context);
WINAPI_EXPORT BOOL WINAPI ActivateActCtx(HANDLE context, ULONG_PTR* cookie);
WINAPI_EXPORT BOOL WINAPI DeactivateActCtx(DWORD flags, ULONG_PTR cookie);
// The calling thread's active context (null when none), with a reference the
// caller releases.
WINAPI_EXPORT BOOL WINAPI GetCurrentActCtx(HANDLE* context);

namespace korla::resources {

// Test switch: while on, CreateActCtxW and ActivateActCtx fail with
// ERROR_SXS_CANT_GEN_ACTCTX. A process starts with it on when the environment
// variable KORLA_FAIL_ACTIVATION_CONTEXTS is "1", so child processes follow.
KORLA_EXPORT void FailActivationContexts(bool fail);

}  // namespace korla::resources
