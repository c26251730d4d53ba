// COM initialization per thread and the shell link object.
#include "platform/shell/shell_link.h"

#include <atomic>

#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/kernel/handles.h"

extern "C" {
const CLSID CLSID_ShellLink = {0x00021401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IShellLinkW = {0x000214F9, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IPersistFile = {0x0000010B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
}

namespace {

thread_local int comInitializations = 0;

class ShellLink final : public IShellLinkW, public IPersistFile {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IShellLinkW) {
      *object = static_cast<IShellLinkW*>(this);
    } else if (iid == IID_IPersistFile) {
      *object = static_cast<IPersistFile*>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT SetDescription(LPCWSTR description) override { return Set(link_.description, description); }
  HRESULT SetWorkingDirectory(LPCWSTR directory) override { return Set(link_.workingDirectory, directory); }
  HRESULT SetArguments(LPCWSTR arguments) override { return Set(link_.arguments, arguments); }
  HRESULT SetShowCmd(int showCommand) override {
    link_.showCommand = showCommand;
    return S_OK;
  }
  HRESULT SetPath(LPCWSTR path) override { return Set(link_.target, path); }

  HRESULT Save(LPCWSTR fileName, BOOL) override {
    if (!fileName) return E_INVALIDARG;
    HANDLE file = CreateFileW(fileName, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return HRESULT_FROM_WIN32(GetLastError());
    const std::string bytes = korla::shell::FormatLinkFile(link_);
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
    const DWORD error = GetLastError();
    CloseHandle(file);
    return ok ? S_OK : HRESULT_FROM_WIN32(error);
  }

 private:
  static HRESULT Set(std::u16string& field, LPCWSTR value) {
    if (!value) return E_INVALIDARG;
    field = value;
    return S_OK;
  }

  std::atomic<ULONG> references_{1};
  korla::shell::LinkFile link_;
};

}  // namespace

HRESULT WINAPI CoInitialize(LPVOID) { return comInitializations++ == 0 ? S_OK : S_FALSE; }

void WINAPI CoUninitialize() {
  if (comInitializations > 0) --comInitializations;
}

HRESULT WINAPI CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (comInitializations == 0) return CO_E_NOTINITIALIZED;
  if (outer) return CLASS_E_NOAGGREGATION;
  if (!(clsid == CLSID_ShellLink) || !(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  auto* link = new ShellLink;
  const HRESULT result = link->QueryInterface(iid, object);
  link->Release();
  return result;
}
