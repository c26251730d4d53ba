// Resource loaders: strings, raw resources and the templates the window
// system and GDI build their objects from.
#pragma once

#include <span>

#include "platform/gdi/gdi_types.h"
#include "platform/kernel/types.h"

#define IS_INTRESOURCE(r) ((reinterpret_cast<ULONG_PTR>(r) >> 16) == 0)
#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEW

#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)

#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2

#define LR_DEFAULTCOLOR 0x0000
#define LR_LOADFROMFILE 0x0010
#define LR_DEFAULTSIZE 0x0040
#define LR_CREATEDIBSECTION 0x2000
#define LR_SHARED 0x8000

#define LANG_NEUTRAL 0x00
#define SUBLANG_NEUTRAL 0x00

WINAPI_EXPORT HRSRC WINAPI FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
WINAPI_EXPORT HRSRC WINAPI FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language);
WINAPI_EXPORT HGLOBAL WINAPI LoadResource(HMODULE module, HRSRC resource);
WINAPI_EXPORT DWORD WINAPI SizeofResource(HMODULE module, HRSRC resource);
WINAPI_EXPORT LPVOID WINAPI LockResource(HGLOBAL data);
WINAPI_EXPORT BOOL WINAPI FreeResource(HGLOBAL data);

// The system's icons (LoadIconW with no module; also LoadImageW's OEM icons).
#define IDI_APPLICATION MAKEINTRESOURCEW(32512)
#define IDI_HAND MAKEINTRESOURCEW(32513)
#define IDI_QUESTION MAKEINTRESOURCEW(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEW(32515)
#define IDI_ASTERISK MAKEINTRESOURCEW(32516)
#define IDI_WINLOGO MAKEINTRESOURCEW(32517)
#define IDI_SHIELD MAKEINTRESOURCEW(32518)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ERROR IDI_HAND
#define IDI_INFORMATION IDI_ASTERISK

// Bitmaps become screen-compatible bitmaps, or DIB sections with
// LR_CREATEDIBSECTION, stretched to cx x cy when a size is given.
// Icons: the entry of the icon group that suits cx x cy is chosen and scaled
// to cx x cy; a size of 0 is the system's icon size with LR_DEFAULTSIZE, else
// the size of the group's first entry. With LR_SHARED, loading
// the same icon at the same size again gives the same handle, which
// DestroyIcon leaves alone. With no module, the system's icons by their ids
// come first, then the program's own. Cursors are not loaded here.
WINAPI_EXPORT HBITMAP WINAPI LoadBitmapW(HINSTANCE instance, LPCWSTR name);
WINAPI_EXPORT HANDLE WINAPI LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags);
// LoadImageW at the system's icon size, shared.
WINAPI_EXPORT HICON WINAPI LoadIconW(HINSTANCE instance, LPCWSTR name);

WINAPI_EXPORT int WINAPI LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax);
WINAPI_EXPORT int WINAPI LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax);

namespace korla::resources {

// The bytes of a resource of `module` (nullptr: the main program), found as
// FindResourceW finds it; empty, with the last error set, when it is missing.
KORLA_EXPORT std::span<const std::byte> ResourceBytes(HMODULE module, LPCWSTR name, LPCWSTR type);
// A dialog template: DLGTEMPLATE or DLGTEMPLATEEX bytes.
KORLA_EXPORT std::span<const std::byte> DialogTemplate(HMODULE module, LPCWSTR name);
// A menu template: MENUEX_TEMPLATE_HEADER and its items.
KORLA_EXPORT std::span<const std::byte> MenuTemplate(HMODULE module, LPCWSTR name);
// A bitmap as a packed DIB: BITMAPINFOHEADER, colour table and pixels.
KORLA_EXPORT std::span<const std::byte> FindBitmapBits(HMODULE module, LPCWSTR name);
// An icon: the .ico file, kept whole as RT_GROUP_ICON.
KORLA_EXPORT std::span<const std::byte> IconFile(HMODULE module, LPCWSTR name);

}  // namespace korla::resources
