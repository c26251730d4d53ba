// COM's shell link: CoInitialize/CoUninitialize, CoCreateInstance of
// CLSID_ShellLink with IShellLinkW, saved through IPersistFile::Save.
//
// A link file is a small text file of our own format, UTF-8:
//   KORLA-LINK 1
//   Target=<path>            each value on one line; '%', CR and LF in a
//   Arguments=<text>         value are written as %25, %0D and %0A
//   Description=<text>
//   WorkingDirectory=<path>
//   ShowCommand=<number>
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/kernel/types.h"

#define CLSCTX_INPROC_SERVER 0x1u
#define CO_E_NOTINITIALIZED static_cast<HRESULT>(0x800401F0u)
#define REGDB_E_CLASSNOTREG static_cast<HRESULT>(0x80040154u)
#define CLASS_E_NOAGGREGATION static_cast<HRESULT>(0x80040110u)

using REFIID = const IID&;
using REFCLSID = const CLSID&;

struct IUnknown {
  virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;
};
using LPUNKNOWN = IUnknown*;

struct IShellLinkW : IUnknown {
  virtual HRESULT SetDescription(LPCWSTR description) = 0;
  virtual HRESULT SetWorkingDirectory(LPCWSTR directory) = 0;
  virtual HRESULT SetArguments(LPCWSTR arguments) = 0;
  virtual HRESULT SetShowCmd(int showCommand) = 0;
  virtual HRESULT SetPath(LPCWSTR path) = 0;

 protected:
  ~IShellLinkW() = default;
};

struct IPersistFile : IUnknown {
  // Writes the link to a file of the machine, replacing one that is there.
  virtual HRESULT Save(LPCWSTR fileName, BOOL remember) = 0;

 protected:
  ~IPersistFile() = default;
};

extern "C" {
KORLA_EXPORT extern const CLSID CLSID_ShellLink;
KORLA_EXPORT extern const IID IID_IUnknown;
KORLA_EXPORT extern const IID IID_IShellLinkW;
KORLA_EXPORT extern const IID IID_IPersistFile;
}

// S_OK, or S_FALSE when the thread was initialized already; each successful
// call is matched by one CoUninitialize.
WINAPI_EXPORT HRESULT WINAPI CoInitialize(LPVOID reserved);
WINAPI_EXPORT void WINAPI CoUninitialize();
WINAPI_EXPORT HRESULT WINAPI CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* object);

namespace korla::shell {

struct LinkFile {
  std::u16string target;
  std::u16string arguments;
  std::u16string description;
  std::u16string workingDirectory;
  int showCommand = 1;  // SW_SHOWNORMAL
};

// A link file's bytes; nullopt when they are not one (at most 64 KiB).
KORLA_EXPORT std::optional<LinkFile> ParseLinkFile(std::string_view bytes);
KORLA_EXPORT std::string FormatLinkFile(const LinkFile& link);
// The link file at a Windows path of the machine.
KORLA_EXPORT std::optional<LinkFile> ReadLinkFile(std::u16string_view windowsPath);

}  // namespace korla::shell
