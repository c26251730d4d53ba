#include "platform/kernel/handles.h"

#include "platform/kernel/overlapped.h"

#include <map>
#include <mutex>

namespace korla::kernel {
namespace {

struct Entry {
  std::shared_ptr<KernelObject> object;
  bool inheritable;
};

struct Table {
  std::mutex mutex;
  std::map<ULONG_PTR, Entry> entries;
  ULONG_PTR next = 0x40;
};

Table& table() {
  static Table* t = new Table;  // outlives static destructors of other objects
  return *t;
}

}  // namespace

bool KernelObject::Read(void*, DWORD, DWORD*) {
  SetLastError(ERROR_INVALID_FUNCTION);
  return false;
}
bool KernelObject::Write(const void*, DWORD, DWORD*) {
  SetLastError(ERROR_INVALID_FUNCTION);
  return false;
}
bool KernelObject::Flush() { return true; }

HANDLE InsertHandle(std::shared_ptr<KernelObject> object, bool inheritable) {
  auto& t = table();
  std::lock_guard lock(t.mutex);
  while (t.entries.count(t.next)) t.next += 4;
  const ULONG_PTR value = t.next;
  t.next += 4;
  t.entries.emplace(value, Entry{std::move(object), inheritable});
  return reinterpret_cast<HANDLE>(value);
}

bool InsertHandleAt(HANDLE handle, std::shared_ptr<KernelObject> object, bool inheritable) {
  auto& t = table();
  std::lock_guard lock(t.mutex);
  return t.entries.emplace(reinterpret_cast<ULONG_PTR>(handle), Entry{std::move(object), inheritable}).second;
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
  auto& t = table();
  std::lock_guard lock(t.mutex);
  auto it = t.entries.find(reinterpret_cast<ULONG_PTR>(handle));
  if (it == t.entries.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return it->second.object;
}

bool IsInheritable(HANDLE handle) {
  auto& t = table();
  std::lock_guard lock(t.mutex);
  auto it = t.entries.find(reinterpret_cast<ULONG_PTR>(handle));
  return it != t.entries.end() && it->second.inheritable;
}

void SetInheritable(HANDLE handle, bool inheritable) {
  auto& t = table();
  std::lock_guard lock(t.mutex);
  auto it = t.entries.find(reinterpret_cast<ULONG_PTR>(handle));
  if (it != t.entries.end()) it->second.inheritable = inheritable;
}

std::vector<std::pair<HANDLE, std::shared_ptr<KernelObject>>> InheritableHandles() {
  auto& t = table();
  std::lock_guard lock(t.mutex);
  std::vector<std::pair<HANDLE, std::shared_ptr<KernelObject>>> out;
  for (const auto& [value, entry] : t.entries)
    if (entry.inheritable) out.emplace_back(reinterpret_cast<HANDLE>(value), entry.object);
  return out;
}

}  // namespace korla::kernel

using korla::kernel::LookupHandle;

WINAPI_EXPORT BOOL WINAPI CloseHandle(HANDLE handle) {
  std::shared_ptr<korla::kernel::KernelObject> object;  // destroyed outside the lock
  auto& t = korla::kernel::table();
  {
    std::lock_guard lock(t.mutex);
    auto it = t.entries.find(reinterpret_cast<ULONG_PTR>(handle));
    if (it == t.entries.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    object = std::move(it->second.object);
    t.entries.erase(it);
  }
  return TRUE;
}

WINAPI_EXPORT BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped) {
  if (read) *read = 0;
  auto object = LookupHandle(file);
  if (!object) return FALSE;
  if (!buffer && toRead) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (auto* io = dynamic_cast<korla::kernel::OverlappedIo*>(object.get()); io && overlapped)
    return io->ReadOverlapped(buffer, toRead, read, overlapped) ? TRUE : FALSE;
  DWORD done = 0;
  const bool ok = object->Read(buffer, toRead, &done);
  if (read) *read = done;
  return ok ? TRUE : FALSE;
}

WINAPI_EXPORT BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped) {
  if (written) *written = 0;
  auto object = LookupHandle(file);
  if (!object) return FALSE;
  if (!buffer && toWrite) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (auto* io = dynamic_cast<korla::kernel::OverlappedIo*>(object.get()); io && overlapped)
    return io->WriteOverlapped(buffer, toWrite, written, overlapped) ? TRUE : FALSE;
  DWORD done = 0;
  const bool ok = object->Write(buffer, toWrite, &done);
  if (written) *written = done;
  return ok ? TRUE : FALSE;
}

WINAPI_EXPORT BOOL WINAPI FlushFileBuffers(HANDLE file) {
  auto object = LookupHandle(file);
  return object && object->Flush() ? TRUE : FALSE;
}
