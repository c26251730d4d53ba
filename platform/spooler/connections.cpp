// AddPrinterConnectionW, DeletePrinterConnectionW and the user's connections.
#include "platform/spooler/connections.h"

#include <algorithm>

#include "platform/kernel/text.h"
#include "platform/spooler/call_checks.h"
#include "platform/spooler/registry_key.h"
#include "platform/spooler/winspool.h"

namespace korla::spooler {
namespace {

constexpr std::u16string_view kConnectionsKey = u"Printers\\Connections";

struct ConnectionName {
  std::u16string server;  // without its backslashes
  std::u16string name;
};

// "\\server\name" with both parts present and nothing more.
std::optional<ConnectionName> Parse(std::u16string_view path) {
  if (!path.starts_with(u"\\\\")) return std::nullopt;
  const std::size_t cut = path.find(u'\\', 2);
  if (cut == std::u16string_view::npos || cut == 2 || cut + 1 == path.size()) return std::nullopt;
  const std::u16string_view name = path.substr(cut + 1);
  if (name.find_first_of(u"\\,") != std::u16string_view::npos || path.substr(2, cut - 2).find(u',') != std::u16string_view::npos)
    return std::nullopt;
  return ConnectionName{std::u16string(path.substr(2, cut - 2)), std::u16string(name)};
}

std::u16string KeyName(const ConnectionName& c) { return u",," + c.server + u"," + c.name; }

// The shared printer a server offers under a name: its share name or its own.
std::optional<PrinterRecord> SharedQueue(std::u16string_view name) {
  for (const auto& printerName : PrinterNames()) {
    auto p = LoadPrinter(printerName);
    if (p && (p->attributes & PRINTER_ATTRIBUTE_SHARED) &&
        (text::EqualsNoCase(p->share, name) || text::EqualsNoCase(p->name, name)))
      return p;
  }
  return std::nullopt;
}

std::optional<Connection> Load(const std::u16string& keyName) {
  if (!keyName.starts_with(u",,")) return std::nullopt;
  const std::size_t cut = keyName.find(u',', 2);
  if (cut == std::u16string::npos) return std::nullopt;
  RegistryKey key(HKEY_CURRENT_USER, std::u16string(kConnectionsKey) + u"\\" + keyName);
  if (!key.ok()) return std::nullopt;
  const std::u16string server = u"\\\\" + keyName.substr(2, cut - 2);
  return Connection{server + u"\\" + keyName.substr(cut + 1), server, key.String(u"Queue")};
}

}  // namespace

std::optional<Connection> FindConnection(std::u16string_view path) {
  const auto parsed = Parse(path);
  return parsed ? Load(KeyName(*parsed)) : std::nullopt;
}

std::vector<Connection> Connections() {
  std::vector<Connection> list;
  for (const auto& keyName : RegistryKey(HKEY_CURRENT_USER, kConnectionsKey).Subkeys())
    if (auto c = Load(keyName)) list.push_back(std::move(*c));
  return list;
}

std::optional<PrinterRecord> ConnectionPrinter(const Connection& connection) {
  auto printer = LoadPrinter(connection.queue);
  if (!printer) return std::nullopt;
  printer->queue = printer->name;
  printer->name = connection.path;
  printer->server = connection.server;
  printer->attributes = (printer->attributes & ~PRINTER_ATTRIBUTE_LOCAL) | PRINTER_ATTRIBUTE_NETWORK;
  return printer;
}

}  // namespace korla::spooler

using namespace korla::spooler;

WINAPI_EXPORT BOOL WINAPI AddPrinterConnectionW(LPWSTR pName) {
  if (!SpoolerAvailable()) return FALSE;
  if (!pName) return Fail(ERROR_INVALID_PARAMETER);
  const auto parsed = Parse(korla::text::View(pName));
  if (!parsed) return Fail(ERROR_INVALID_PRINTER_NAME);
  const auto queue = SharedQueue(parsed->name);
  if (!queue) return Fail(ERROR_INVALID_PRINTER_NAME);
  RegistryKey key(HKEY_CURRENT_USER, std::u16string(kConnectionsKey) + u"\\" + KeyName(*parsed), true);
  if (!key.ok()) return Fail(static_cast<DWORD>(key.error()));
  key.SetString(u"Server", u"\\\\" + parsed->server);
  key.SetString(u"Provider", u"win32spl.dll");
  key.SetString(u"Queue", queue->name);
  return key.writeError() == ERROR_SUCCESS ? TRUE : Fail(static_cast<DWORD>(key.writeError()));
}

WINAPI_EXPORT BOOL WINAPI DeletePrinterConnectionW(LPWSTR pName) {
  if (!SpoolerAvailable()) return FALSE;
  if (!pName) return Fail(ERROR_INVALID_PARAMETER);
  const auto parsed = Parse(korla::text::View(pName));
  if (!parsed || !FindConnection(korla::text::View(pName))) return Fail(ERROR_INVALID_PRINTER_NAME);
  RegistryKey connections(HKEY_CURRENT_USER, kConnectionsKey, true);
  const LONG rc = RegDeleteTreeW(connections.handle(), KeyName(*parsed).c_str());
  return rc == ERROR_SUCCESS ? TRUE : Fail(static_cast<DWORD>(rc));
}
