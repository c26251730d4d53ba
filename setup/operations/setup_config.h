// SetupCFG.xml: the installer's configuration document, loaded once per
// process from the program folder, and the getters through which setup
// reads it. Paths and keys are UTF-16; the document speaks UTF-8.
#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <vector>

#include "platform/win32.h"

// One result of the list getters: the named attribute's value and the
// element text, each cut to 1023 characters.
struct ConfigEntry {
  WCHAR szAttr[1024];
  WCHAR szText[1024];
};
using ConfigList = std::vector<ConfigEntry>;

extern pugi::xml_document g_SetupConfig;
// The product title (Headingline/Content) and the multifunction mark
// (MultiFunc/Type, "1" for a model with scanner parts).
extern WCHAR g_szTitle[1024];
extern WCHAR g_szMultiFuncType[256];

// Loads SetupCFG.xml from the program folder; a missing or malformed file
// writes "XMLload fail" to the debugger and ends the process with exit code 1.
void LoadSetupConfig();

// The text of the first node the XPath selects (empty when none). False,
// with the buffer untouched, for an empty document or the bare root name.
bool GetConfigText(LPCWSTR xpath, LPWSTR text, std::size_t capacity);
// The text of the first selected element carrying any attribute whose value
// is the key; false, with the buffer untouched, when none does.
bool GetConfigTextById(LPCWSTR xpath, LPCWSTR key, LPWSTR text, std::size_t capacity);
// The element at a slash path and every element after it under the same
// parent, as (attribute `attribute`, text).
bool GetConfigList(LPCWSTR path, const char* attribute, ConfigList& list);
// Every node the XPath selects, as (attribute `attribute`, text).
bool SelectConfigList(LPCWSTR xpath, const char* attribute, ConfigList& list);
// For each selected element, one (value, text) per attribute equal to value.
bool SelectConfigListByValue(LPCWSTR xpath, LPCWSTR value, ConfigList& list);

void ReadHeadingLine();
void ReadMultiFuncType();
// "/XPSTYLE" on Windows XP, Server 2003 (R2) and XP x64, else "/W7STYLE".
void GetCopyFilesStyle(LPWSTR style, std::size_t capacity);

template <std::size_t N>
bool GetConfigText(LPCWSTR xpath, WCHAR (&text)[N]) {
  return GetConfigText(xpath, text, N);
}
template <std::size_t N>
bool GetConfigTextById(LPCWSTR xpath, LPCWSTR key, WCHAR (&text)[N]) {
  return GetConfigTextById(xpath, key, text, N);
}
