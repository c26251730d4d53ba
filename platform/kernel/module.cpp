#include "platform/kernel/module.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <link.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/drive_files.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/process.h"
#include "platform/kernel/resource_image.h"
#include "platform/kernel/search_path.h"
#include "platform/kernel/text.h"

namespace korla::modules {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAbsentVar = "KORLA_ABSENT_DLLS";  // names separated by ';'

// The system's DLLs and the libraries of the layer that export their
// functions; the one of those that holds the DLL's resources, if any.
struct SystemDll {
  std::u16string_view name;
  std::vector<const char*> areas;
  const char* resources = nullptr;
};
const std::vector<SystemDll>& SystemDlls() {
  static const auto* dlls = new std::vector<SystemDll>{
      {u"kernel32.dll", {"kernel"}},      {u"kernelbase.dll", {"kernel"}},     {u"ntdll.dll", {"kernel"}},
      {u"psapi.dll", {"kernel"}},         {u"version.dll", {"kernel"}},        {u"advapi32.dll", {"registry", "kernel"}},
      {u"user32.dll", {"user", "resources"}}, {u"comctl32.dll", {"user"}},     {u"comdlg32.dll", {"user"}, "user"}, {u"compstui.dll", {"user"}},
      {u"gdi32.dll", {"gdi"}},            {u"winspool.drv", {"spooler"}},      {u"spoolss.dll", {"spooler"}},
      {u"shell32.dll", {"shell"}},        {u"shlwapi.dll", {"shell"}},         {u"hhctrl.ocx", {"shell"}},
      {u"ole32.dll", {"kernel", "shell"}}, {u"oleaut32.dll", {"kernel"}},      {u"setupapi.dll", {"devices"}},
      {u"cfgmgr32.dll", {"devices"}},     {u"newdev.dll", {"devices"}},        {u"wlanapi.dll", {"devices"}},
      {u"wzcsapi.dll", {"devices"}},      {u"iphlpapi.dll", {"net"}},          {u"icmp.dll", {"net"}},
      {u"ws2_32.dll", {"net"}},           {u"wsock32.dll", {"net"}},           {u"wsnmp32.dll", {"net"}},
  };
  return *dlls;
}

enum class Kind { kProgram, kSystem, kCode, kData };

struct Module {
  explicit Module(Kind k) : kind(k) {}
  Kind kind;
  std::u16string path;  // Windows path (not for the program, whose path is ProgramPath())
  fs::path host;
  void* handle = nullptr;     // dlopen handle of a code module or the program
  // The descriptor a code module was loaded through. Its name in /proc is the
  // loaded object's name, so it stays open while the object is loaded: a
  // later module opened through a descriptor of the same number would be
  // taken for this one.
  int image = -1;
  std::vector<void*> layer;   // libraries behind a system DLL
  void* resourceLibrary = nullptr;  // the one of them with the DLL's resources
  std::vector<std::byte> bytes;  // a resource-only module's file
  bool asData = false;
  int references = 1;
};

using DllMainFunction = BOOL(WINAPI*)(HINSTANCE, DWORD, LPVOID);

struct Registry {
  std::recursive_mutex mutex;  // a DllMain may load further modules
  Module program{Kind::kProgram};
  std::vector<std::unique_ptr<Module>> files;    // in load order
  std::vector<std::unique_ptr<Module>> systems;  // made on first use, never freed
};
Registry& registry() {
  static auto* r = new Registry;
  return *r;
}

HMODULE ToHandle(Module* m) { return reinterpret_cast<HMODULE>(m); }

Module* Find(HMODULE handle) {
  auto& r = registry();
  if (!handle || handle == ToHandle(&r.program)) return &r.program;
  for (auto* list : {&r.files, &r.systems})
    for (auto& m : *list)
      if (ToHandle(m.get()) == handle) return m.get();
  return nullptr;
}

void* ProgramHandle() {
  static void* handle = dlopen(nullptr, RTLD_NOW);
  return handle;
}

// A symbol that the object behind a dlopen handle defines itself, not one of
// the libraries it depends on.
void* OwnSymbol(void* handle, const char* name) {
  void* symbol = dlsym(handle, name);
  link_map* map = nullptr;
  if (!symbol || dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map) return nullptr;
  Dl_info symbolInfo{}, objectInfo{};
  if (!dladdr(symbol, &symbolInfo) || !dladdr(map->l_ld, &objectInfo)) return nullptr;
  return symbolInfo.dli_fbase == objectInfo.dli_fbase ? symbol : nullptr;
}

std::string ImageName(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Closes a code module; its descriptor goes too unless the host keeps the
// object loaded (a library that cannot be unloaded), whose name it still is.
void Unload(Module& m) {
  dlclose(m.handle);
  if (void* kept = dlopen(ImageName(m.image).c_str(), RTLD_LAZY | RTLD_NOLOAD)) dlclose(kept);
  else ::close(m.image);
}

// "name" gets ".dll" when it has no extension, as LoadLibrary does.
std::u16string WithExtension(std::u16string_view name) { return kernel::WithDefaultExtension(name, u".dll"); }

// The DLL names in KORLA_ABSENT_DLLS.
std::vector<std::u16string> AbsentDlls() {
  std::vector<std::u16string> names;
  const char* list = std::getenv(kAbsentVar);
  const std::u16string all = list ? text::Utf8ToUtf16(list) : std::u16string();
  std::size_t pos = 0;
  while (pos < all.size()) {
    const std::size_t end = std::min(all.find(u';', pos), all.size());
    if (end > pos) names.push_back(all.substr(pos, end - pos));
    pos = end + 1;
  }
  return names;
}

bool IsAbsent(std::u16string_view name) {
  const auto absent = AbsentDlls();
  return std::any_of(absent.begin(), absent.end(), [&](const std::u16string& n) { return text::EqualsNoCase(n, name); });
}

const SystemDll* FindSystemDll(std::u16string_view name) {
  for (const auto& dll : SystemDlls())
    if (text::EqualsNoCase(dll.name, name)) return &dll;
  return nullptr;
}

// The module of a system DLL that is present, made on first use.
Module* SystemModule(std::u16string_view name) {
  const SystemDll* dll = FindSystemDll(name);
  if (!dll || IsAbsent(dll->name)) return nullptr;
  auto& r = registry();
  for (auto& m : r.systems)
    if (kernel::FileNameOf(m->path) == dll->name) return m.get();
  auto m = std::make_unique<Module>(Kind::kSystem);
  m->path = std::u16string(machine::kSystemDir) + u"\\" + std::u16string(dll->name);
  // The layer's libraries sit together; find them beside this one.
  Dl_info self{};
  dladdr(reinterpret_cast<void*>(&SystemModule), &self);
  const fs::path folder = fs::path(self.dli_fname ? self.dli_fname : "").parent_path();
  for (const char* area : dll->areas) {
    const fs::path library = folder / (std::string("libkorla_") + area + ".so");
    std::error_code ec;
    if (!fs::exists(library, ec)) continue;
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) continue;
    m->layer.push_back(handle);
    if (dll->resources && std::string_view(dll->resources) == area) m->resourceLibrary = handle;
  }
  r.systems.push_back(std::move(m));
  return r.systems.back().get();
}

Module* FindLoadedFile(const fs::path& host, bool asData) {
  for (auto& m : registry().files)
    if (m->host == host && m->asData == asData) return m.get();
  return nullptr;
}

Module* FindLoadedByName(std::u16string_view name) {
  const bool bare = name.find_first_of(u"\\/") == std::u16string_view::npos;
  for (auto& m : registry().files) {
    if (bare ? text::EqualsNoCase(kernel::FileNameOf(m->path), name) : text::EqualsNoCase(m->path, name)) return m.get();
  }
  return nullptr;
}

// Where a bare DLL name is looked for: the program's folder, System32 and the
// Windows folder; never the current folder.
std::optional<std::u16string> SearchFile(std::u16string_view name) {
  return kernel::FindInFolders(name, {kernel::FolderOf(kernel::ProgramPath()), std::u16string(machine::kSystemDir),
                                      std::u16string(machine::kWindowsDir)});
}

HMODULE Fail(DWORD error) {
  SetLastError(error);
  return nullptr;
}

// Loads a file of the machine; the registry lock is held.
// The layer's own libraries that a module brought in stay loaded for the
// life of the process, as Windows' system DLLs do: they keep threads (the
// window channel's, for one) and per-thread state that must outlive the
// module, so FreeLibrary of the module never unmaps them.
void PinLayerLibraries() {
  std::vector<std::string> layer;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* found) {
        const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
        if (fs::path(name).filename().string().starts_with("libkorla_"))
          static_cast<std::vector<std::string>*>(found)->emplace_back(name);
        return 0;
      },
      &layer);
  for (const auto& library : layer)
    if (void* pinned = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(pinned);
}

HMODULE LoadFile(const std::u16string& windowsPath, bool asData) {
  DWORD error = ERROR_MOD_NOT_FOUND;
  auto mapped = machine::MapPath(windowsPath, &error);
  struct stat st;
  if (!mapped || machine::StatInDrives(*mapped, &st) != 0 || !S_ISREG(st.st_mode)) return Fail(ERROR_MOD_NOT_FOUND);
  const auto host = machine::RealPathInDrives(*mapped);
  if (!host) return Fail(ERROR_MOD_NOT_FOUND);
  if (Module* loaded = FindLoadedFile(*host, asData)) {
    ++loaded->references;
    return ToHandle(loaded);
  }

  // What is loaded is what was opened beneath the machine's drives.
  const int fd = machine::OpenInDrives(*host, O_RDONLY);
  if (fd < 0) return Fail(ERROR_MOD_NOT_FOUND);
  const struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  char magic[4] = {};
  const bool whole = ::pread(fd, magic, sizeof magic, 0) == sizeof magic;
  const bool resourceOnly = whole && std::equal(magic, magic + 4, "KRES");
  const bool elf = whole && std::equal(magic, magic + 4, "\x7f" "ELF");
  auto m = std::make_unique<Module>(resourceOnly ? Kind::kData : Kind::kCode);
  m->path = windowsPath;
  m->host = *host;
  m->asData = asData;
  if (resourceOnly) {
    // Read in one go: picture modules run to megabytes.
    m->bytes.resize(static_cast<std::size_t>(std::max<off_t>(::lseek(fd, 0, SEEK_END), 0)));
    std::size_t done = 0;
    for (ssize_t n; done < m->bytes.size(); done += static_cast<std::size_t>(n)) {
      n = ::pread(fd, m->bytes.data() + done, m->bytes.size() - done, static_cast<off_t>(done));
      if (n < 0 && errno == EINTR) n = 0;
      else if (n <= 0) break;
    }
    m->bytes.resize(done);
    if (!resources::Image::Open(m->bytes)) return Fail(ERROR_BAD_EXE_FORMAT);  // a damaged image
  } else if (elf) {
    m->image = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    m->handle = m->image >= 0 ? dlopen(ImageName(m->image).c_str(), RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (!m->handle) {
      if (m->image >= 0) ::close(m->image);
      machine::AppendDebugLog(std::string("LoadLibrary: ") + dlerror());
      return Fail(ERROR_BAD_EXE_FORMAT);
    }
    PinLayerLibraries();
  } else {
    return Fail(ERROR_BAD_EXE_FORMAT);
  }

  auto& files = registry().files;
  files.push_back(std::move(m));
  Module* module = files.back().get();
  if (module->kind == Kind::kCode && !asData) {
    if (auto start = reinterpret_cast<DllMainFunction>(OwnSymbol(module->handle, "DllMain"))) {
      if (!start(reinterpret_cast<HINSTANCE>(module), DLL_PROCESS_ATTACH, nullptr)) {
        start(reinterpret_cast<HINSTANCE>(module), DLL_PROCESS_DETACH, nullptr);
        Unload(*module);
        files.erase(std::find_if(files.begin(), files.end(), [&](auto& f) { return f.get() == module; }));
        return Fail(ERROR_DLL_INIT_FAILED);
      }
    }
  }
  return ToHandle(module);
}

std::span<const std::byte> ImageOf(void* handle) {
  auto* image = static_cast<const std::byte*>(OwnSymbol(handle, "korla_resource_image"));
  auto* size = static_cast<const std::size_t*>(OwnSymbol(handle, "korla_resource_image_size"));
  if (!image || !size) return {};
  return {image, *size};
}

}  // namespace

std::span<const std::byte> ResourceImage(HMODULE handle) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  Module* m = Find(handle);
  if (!m) return {};
  switch (m->kind) {
    case Kind::kProgram:
      return ImageOf(ProgramHandle());
    case Kind::kCode:
      return ImageOf(m->handle);
    case Kind::kData:
      return m->bytes;
    case Kind::kSystem:
      if (m->resourceLibrary) return ImageOf(m->resourceLibrary);  // the common dialogs' templates of comdlg32.dll
      break;
  }
  return {};
}

std::vector<HMODULE> LoadedModules() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  std::vector<HMODULE> out = {ToHandle(&r.program)};
  for (auto& m : r.files) out.push_back(ToHandle(m.get()));
  return out;
}

std::optional<std::u16string> ModulePath(HMODULE handle) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  Module* m = Find(handle);
  if (!m) return std::nullopt;
  return m->kind == Kind::kProgram ? kernel::ProgramPath() : m->path;
}

void SetSystemDllAbsent(std::u16string_view bareName, bool absent) {
  const std::u16string name = WithExtension(bareName);
  std::u16string list;
  for (const auto& entry : AbsentDlls())
    if (!text::EqualsNoCase(entry, name)) list += (list.empty() ? u"" : u";") + entry;
  if (absent) list += (list.empty() ? u"" : u";") + name;
  if (list.empty()) ::unsetenv(kAbsentVar);
  else ::setenv(kAbsentVar, text::Utf16ToUtf8(list).c_str(), 1);
}

}  // namespace korla::modules

using namespace korla;
using namespace korla::modules;

WINAPI_EXPORT HMODULE WINAPI LoadLibraryW(LPCWSTR fileName) { return LoadLibraryExW(fileName, nullptr, 0); }

WINAPI_EXPORT HMODULE WINAPI LoadLibraryExW(LPCWSTR fileName, HANDLE, DWORD flags) {
  if (!fileName || !*fileName) return Fail(ERROR_INVALID_PARAMETER);
  const bool asData = flags & (LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  const std::u16string name = WithExtension(text::View(fileName));
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  if (name.find_first_of(u"\\/:") == std::u16string::npos) {
    if (Module* system = SystemModule(name)) return ToHandle(system);
    if (flags & LOAD_LIBRARY_SEARCH_SYSTEM32) {
      // Only the system folder: a module of that name beside the program or
      // loaded from elsewhere is never taken.
      auto found = kernel::FindInFolders(name, {std::u16string(machine::kSystemDir)});
      return found ? LoadFile(*found, asData) : Fail(ERROR_MOD_NOT_FOUND);
    }
    if (Module* loaded = FindLoadedByName(name); loaded && loaded->asData == asData) {
      ++loaded->references;
      return ToHandle(loaded);
    }
    auto found = SearchFile(name);
    return found ? LoadFile(*found, asData) : Fail(ERROR_MOD_NOT_FOUND);
  }
  DWORD error = ERROR_MOD_NOT_FOUND;
  auto full = machine::FullWindowsPath(name, &error);
  return full ? LoadFile(*full, asData) : Fail(ERROR_MOD_NOT_FOUND);
}

WINAPI_EXPORT BOOL WINAPI FreeLibrary(HMODULE handle) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  Module* m = handle ? Find(handle) : nullptr;
  if (!m) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (m->kind == Kind::kProgram || m->kind == Kind::kSystem || --m->references > 0) return TRUE;
  if (m->kind == Kind::kCode) {
    if (!m->asData)
      if (auto start = reinterpret_cast<DllMainFunction>(OwnSymbol(m->handle, "DllMain")))
        start(reinterpret_cast<HINSTANCE>(m), DLL_PROCESS_DETACH, nullptr);
    Unload(*m);
  }
  r.files.erase(std::find_if(r.files.begin(), r.files.end(), [&](auto& f) { return f.get() == m; }));
  return TRUE;
}

WINAPI_EXPORT FARPROC WINAPI GetProcAddress(HMODULE handle, LPCSTR procName) {
  if (!procName || reinterpret_cast<ULONG_PTR>(procName) <= 0xFFFF) {
    SetLastError(ERROR_PROC_NOT_FOUND);  // lookup by ordinal is not provided
    return nullptr;
  }
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  Module* m = Find(handle);
  if (!m) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  void* symbol = nullptr;
  if (m->kind == Kind::kProgram) {
    symbol = OwnSymbol(ProgramHandle(), procName);
  } else if (m->kind == Kind::kSystem) {
    for (void* library : m->layer)
      if ((symbol = OwnSymbol(library, procName))) break;
  } else if (m->kind == Kind::kCode && !m->asData) {
    symbol = OwnSymbol(m->handle, procName);
  }
  if (!symbol) SetLastError(ERROR_PROC_NOT_FOUND);
  return reinterpret_cast<FARPROC>(symbol);
}

WINAPI_EXPORT HMODULE WINAPI GetModuleHandleW(LPCWSTR moduleName) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  if (!moduleName) return ToHandle(&r.program);
  const std::u16string name = WithExtension(text::View(moduleName));
  Module* m = nullptr;
  if (name.find_first_of(u"\\/:") == std::u16string::npos) {
    m = SystemModule(name);
    if (!m) m = FindLoadedByName(name);
    if (!m && text::EqualsNoCase(kernel::FileNameOf(kernel::ProgramPath()), name)) m = &r.program;
  } else if (auto full = machine::FullWindowsPath(name)) {
    m = FindLoadedByName(*full);
  }
  return m ? ToHandle(m) : Fail(ERROR_MOD_NOT_FOUND);
}

WINAPI_EXPORT DWORD WINAPI GetModuleFileNameW(HMODULE handle, LPWSTR fileName, DWORD size) {
  auto path = ModulePath(handle);
  if (!path) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  if (!fileName || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (path->size() < size) {
    std::copy(path->begin(), path->end(), fileName);
    fileName[path->size()] = 0;
    return static_cast<DWORD>(path->size());
  }
  std::copy_n(path->begin(), size - 1, fileName);
  fileName[size - 1] = 0;
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return size;
}
