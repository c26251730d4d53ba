#include "platform/resources/activation_context.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string_view>
#include <vector>

#include "platform/kernel/errors.h"
#include "platform/kernel/module.h"
#include "platform/resources/resources.h"

namespace korla::resources {
namespace {

struct Context {
  std::atomic<long> references{1};
};

struct Activation {
  Context* context;
  ULONG_PTR cookie;
};

std::mutex g_lock;
std::set<Context*> g_contexts;  // the live contexts, so that a stale handle is refused
std::atomic<ULONG_PTR> g_nextCookie{1};
thread_local std::vector<Activation> t_stack;

std::atomic<bool>& Failing() {
  static std::atomic<bool> failing{[] {
    const char* env = std::getenv("KORLA_FAIL_ACTIVATION_CONTEXTS");
    return env && std::string_view(env) == "1";
  }()};
  return failing;
}

Context* Live(HANDLE handle) {
  auto* context = static_cast<Context*>(handle);
  std::lock_guard lock(g_lock);
  return g_contexts.contains(context) ? context : nullptr;
}

void AddReference(Context* context) { context->references.fetch_add(1); }

void DropReference(Context* context) {
  std::lock_guard lock(g_lock);
  if (context->references.fetch_sub(1) == 1) {
    g_contexts.erase(context);
    delete context;
  }
}

// An assembly manifest: an XML document whose root is <assembly> of manifest
// version 1.0.
bool IsAssemblyManifest(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const auto start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos || text[start] != '<') return false;
  const auto root = text.find("<assembly");
  return root != std::string_view::npos && text.find("manifestVersion=\"1.0\"", root) != std::string_view::npos &&
         text.find("</assembly>", root) != std::string_view::npos;
}

// The manifest resource the request names, read from its module.
bool ManifestFound(PCACTCTXW request) {
  const LPCWSTR name = (request->dwFlags & ACTCTX_FLAG_RESOURCE_NAME_VALID)
                           ? request->lpResourceName
                           : MAKEINTRESOURCEW(CREATEPROCESS_MANIFEST_RESOURCE_ID);
  HMODULE module = nullptr;
  HMODULE loaded = nullptr;
  if (request->dwFlags & ACTCTX_FLAG_HMODULE_VALID) {
    module = request->hModule;
  } else {
    if (!request->lpSource) return SetLastError(ERROR_INVALID_PARAMETER), false;
    module = loaded = LoadLibraryExW(request->lpSource, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return false;
  }
  bool found = false;
  if (HRSRC resource = FindResourceW(module, name, RT_MANIFEST)) {
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(module, resource)));
    found = bytes && IsAssemblyManifest(std::string_view(bytes, SizeofResource(module, resource)));
    if (!found) SetLastError(ERROR_SXS_CANT_GEN_ACTCTX);
  }
  if (loaded) {
    const DWORD error = GetLastError();
    FreeLibrary(loaded);
    SetLastError(error);
  }
  return found;
}

}  // namespace

void FailActivationContexts(bool fail) { Failing() = fail; }

}  // namespace korla::resources

using namespace korla::resources;

HANDLE WINAPI CreateActCtxW(PCACTCTXW request) {
  if (!request || request->cbSize < sizeof(ACTCTXW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  if (Failing()) {
    SetLastError(ERROR_SXS_CANT_GEN_ACTCTX);
    return INVALID_HANDLE_VALUE;
  }
  if (!ManifestFound(request)) return INVALID_HANDLE_VALUE;
  auto* context = new Context;
  std::lock_guard lock(g_lock);
  g_contexts.insert(context);
  return context;
}

void WINAPI AddRefActCtx(HANDLE handle) {
  if (Context* context = Live(handle)) AddReference(context);
}

void WINAPI ReleaseActCtx(HANDLE handle) {
  if (Context* context = Live(handle)) DropReference(context);
}

BOOL WINAPI ActivateActCtx(HANDLE handle, ULONG_PTR* cookie) {
  if (!cookie) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  if (Failing()) return SetLastError(ERROR_SXS_CANT_GEN_ACTCTX), FALSE;
  // A null handle activates "no context" (the process default).
  Context* context = nullptr;
  if (handle) {
    context = Live(handle);
    if (!context) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    AddReference(context);
  }
  *cookie = g_nextCookie.fetch_add(1);
  t_stack.push_back({context, *cookie});
  return TRUE;
}

BOOL WINAPI DeactivateActCtx(DWORD flags, ULONG_PTR cookie) {
  auto& stack = t_stack;
  std::size_t index = stack.size();
  while (index > 0 && stack[index - 1].cookie != cookie) --index;
  if (index == 0) return SetLastError(ERROR_SXS_INVALID_DEACTIVATION), FALSE;
  // Deactivating below the top needs the caller's say-so.
  if (index != stack.size() && !(flags & DEACTIVATE_ACTCTX_FLAG_FORCE_EARLY_DEACTIVATION))
    return SetLastError(ERROR_SXS_EARLY_DEACTIVATION), FALSE;
  while (stack.size() >= index) {
    if (stack.back().context) DropReference(stack.back().context);
    stack.pop_back();
  }
  return TRUE;
}

BOOL WINAPI GetCurrentActCtx(HANDLE* handle) {
  if (!handle) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  Context* context = t_stack.empty() ? nullptr : t_stack.back().context;
  if (context) AddReference(context);
  *handle = context;
  return TRUE;
}
