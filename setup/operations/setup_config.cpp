/*
 * Holds SetupCFG.xml in one process-wide pugixml document and answers setup's reads from it.
 * LoadSetupConfig must run first: it reads up to 16 MiB of the file from the program folder and
 * ends the process on failure. Each getter converts its UTF-16 path to UTF-8 and gives false
 * through Answers when there is no document or the path is the bare root name. Otherwise it
 * selects nodes by XPath (Select, in document order) or by a slash path with the siblings that
 * follow. Attribute values and texts come back as UTF-16, cut to the caller's buffer.
 */
#include "setup/operations/setup_config.h"

#include <filesystem>
#include <string>

#include "platform/kernel/drive_files.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"
#include "setup/operations/config_paths.h"
#include "setup/operations/package_paths.h"
#include "setup/operations/system_operations.h"

pugi::xml_document g_SetupConfig;
WCHAR g_szTitle[1024];
WCHAR g_szMultiFuncType[256];

namespace {

// 16 << 20 is 16,777,216 bytes.
constexpr std::uintmax_t kMaxConfigBytes = 16 << 20;

using korla::text::CopyTruncated;
using korla::text::Utf16ToUtf8;
using korla::text::Utf8ToUtf16;
using korla::text::View;

void CopyUtf8(const char* utf8, LPWSTR buffer, std::size_t capacity) { CopyTruncated(Utf8ToUtf16(utf8), buffer, capacity); }

// The guard of every getter: a document with a root, asked for something
// other than the bare root name.
bool Answers(const std::string& path) {
  const pugi::xml_node first = g_SetupConfig.first_child();
  // Example: with the root SERTUP_INFO, the path "SERTUP_INFO" gives false while "/SERTUP_INFO"
  // passes.
  return first && path != first.name();
}

// The nodes an XPath selects in document order; a malformed XPath selects nothing.
pugi::xpath_node_set Select(const std::string& xpath) {
  try {
    pugi::xpath_node_set nodes = g_SetupConfig.select_nodes(xpath.c_str());
    // sort() puts the set in document order, so "first" means first in the file.
    nodes.sort();
    return nodes;
  } catch (const pugi::xpath_exception&) {
    return {};
  } catch (const std::bad_alloc&) {
    return {};
  }
}

ConfigEntry Entry(const char* attribute, const char* text) {
  // Zeroed first, so both fields end in a terminator even when a text is empty.
  ConfigEntry entry{};
  CopyUtf8(attribute, entry.szAttr, std::size(entry.szAttr));
  CopyUtf8(text, entry.szText, std::size(entry.szText));
  return entry;
}

const char* AttributeValue(pugi::xml_node node, const char* attribute) {
  // A null or empty name gives "". So does an attribute the node lacks, because pugixml's empty
  // attribute has the value "".
  return attribute && *attribute ? node.attribute(attribute).value() : "";
}

}  // namespace

void LoadSetupConfig() {
  // Reset first, so a reload never starts from an earlier document.
  g_SetupConfig.reset();
  bool loaded = false;
  // A file far larger than any configuration is refused rather than read.
  const auto host = korla::machine::MapPath(setup::ProgramFolder() + u"SetupCFG.xml");
  if (const auto bytes = host ? korla::machine::ReadFileInDrives(*host, kMaxConfigBytes) : std::nullopt)
    loaded = g_SetupConfig.load_buffer(bytes->data(), bytes->size(), pugi::parse_default, pugi::encoding_auto);
  if (!loaded) {
    g_SetupConfig.reset();
    OutputDebugStringW(u"XMLload fail");
    ExitProcess(1);
  }
}

bool GetConfigText(LPCWSTR xpath, LPWSTR text, std::size_t capacity) {
  const std::string path = Utf16ToUtf8(View(xpath));
  if (!Answers(path)) return false;
  const pugi::xpath_node_set nodes = Select(path);
  // With no selected node, the empty node's text is "", so the buffer gets an empty string and the
  // result is still true.
  const pugi::xml_node node = nodes.empty() ? pugi::xml_node() : nodes.first().node();
  CopyUtf8(node.text().get(), text, capacity);
  return true;
}

bool GetConfigTextById(LPCWSTR xpath, LPCWSTR key, LPWSTR text, std::size_t capacity) {
  const std::string path = Utf16ToUtf8(View(xpath));
  if (!Answers(path)) return false;
  const std::string wanted = Utf16ToUtf8(View(key));
  for (const pugi::xpath_node& selected : Select(path)) {
    // Any attribute counts, whatever its name. The comparison is byte-exact UTF-8, so letter case
    // matters.
    for (const pugi::xml_attribute attribute : selected.node().attributes()) {
      if (wanted == attribute.value()) {
        CopyUtf8(selected.node().text().get(), text, capacity);
        return true;
      }
    }
  }
  return false;
}

bool GetConfigList(LPCWSTR slashPath, const char* attribute, ConfigList& list) {
  const std::string path = Utf16ToUtf8(View(slashPath));
  if (!Answers(path)) return false;
  // Cleared only after the guard, so a false answer leaves the caller's list as it was.
  list.clear();
  // The walk goes on through every later sibling, whatever its name, and skips text and other
  // non-element nodes. A path that finds nothing gives an empty list and true.
  for (pugi::xml_node node = g_SetupConfig.first_element_by_path(path.c_str(), '/'); node; node = node.next_sibling()) {
    if (node.type() == pugi::node_element) list.push_back(Entry(AttributeValue(node, attribute), node.text().get()));
  }
  return true;
}

bool SelectConfigList(LPCWSTR xpath, const char* attribute, ConfigList& list) {
  const std::string path = Utf16ToUtf8(View(xpath));
  if (!Answers(path)) return false;
  list.clear();
  for (const pugi::xpath_node& selected : Select(path)) {
    // An XPath that selects an attribute, such as "@type", yields one empty entry for each
    // attribute selected.
    list.push_back(selected.attribute() ? Entry("", "") : Entry(AttributeValue(selected.node(), attribute), selected.node().text().get()));
  }
  return true;
}

bool SelectConfigListByValue(LPCWSTR xpath, LPCWSTR value, ConfigList& list) {
  const std::string path = Utf16ToUtf8(View(xpath));
  if (!Answers(path)) return false;
  list.clear();
  const std::string wanted = Utf16ToUtf8(View(value));
  for (const pugi::xpath_node& selected : Select(path)) {
    for (const pugi::xml_attribute attribute : selected.node().attributes()) {
      // An element with two attributes equal to the value yields two entries.
      if (wanted == attribute.value()) list.push_back(Entry(attribute.value(), selected.node().text().get()));
    }
  }
  return true;
}

void ReadHeadingLine() {
  // Zeroed, so a false answer stores an empty title.
  WCHAR title[1024] = {};
  GetConfigText(setup::paths::kHeadingLine, title);
  CopyTruncated(View(title), g_szTitle, std::size(g_szTitle));
}

void ReadMultiFuncType() {
  WCHAR type[256] = {};
  GetConfigText(setup::paths::kMultiFuncType, type);
  CopyTruncated(View(type), g_szMultiFuncType, std::size(g_szMultiFuncType));
}

void GetCopyFilesStyle(LPWSTR style, std::size_t capacity) {
  UINT id = 0;
  GetOsVersionId(&id);
  // Only these four version ids take the XP copy lists.
  const bool xpStyle = id == kOsWindowsXp || id == kOsServer2003 || id == kOsServer2003R2 || id == kOsWindowsXpX64;
  CopyTruncated(xpStyle ? u"/XPSTYLE" : u"/W7STYLE", style, capacity);
}
