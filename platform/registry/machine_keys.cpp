#include "platform/registry/machine_keys.h"

#include <initializer_list>
#include <string>
#include <utility>

#include "platform/kernel/machine.h"
#include "platform/kernel/security.h"
#include "platform/kernel/text.h"
#include "platform/registry/database.h"
#include "platform/registry/registry.h"

namespace korla::registry {
namespace {

using Values = std::initializer_list<std::pair<std::u16string_view, std::u16string>>;

std::string Folded(std::u16string_view s) { return text::Utf16ToUtf8(text::ToUpper(s)); }

// The key at a path below a root key ("HKEY_LOCAL_MACHINE\\SOFTWARE\\..."), made as needed.
std::int64_t Key(sqlite3* db, std::u16string_view path) {
  std::int64_t id = 0;
  while (!path.empty()) {
    const std::size_t cut = path.find(u'\\');
    const std::u16string_view part = path.substr(0, cut);
    path = cut == std::u16string_view::npos ? std::u16string_view() : path.substr(cut + 1);
    Statement(db, "INSERT OR IGNORE INTO keys(parent, name, folded) VALUES(?1, ?2, ?3)")
        .Bind(1, id)
        .Bind(2, text::Utf16ToUtf8(part))
        .Bind(3, Folded(part))
        .Step();
    Statement find(db, "SELECT id FROM keys WHERE parent = ?1 AND folded = ?2");
    find.Bind(1, id).Bind(2, Folded(part));
    find.Step();
    id = find.Int(0);
  }
  return id;
}

void Strings(sqlite3* db, std::u16string_view path, DWORD type, Values values) {
  const std::int64_t key = Key(db, path);
  for (const auto& [name, value] : values)
    Statement(db, "INSERT OR IGNORE INTO vals(key, name, folded, type, data) VALUES(?1, ?2, ?3, ?4, ?5)")
        .Bind(1, key)
        .Bind(2, text::Utf16ToUtf8(name))
        .Bind(3, Folded(name))
        .Bind(4, type)
        .BindBlob(5, value.c_str(), (value.size() + 1) * sizeof(char16_t))
        .Step();
}

}  // namespace

void AddMachineKeys(sqlite3* db) {
  namespace m = korla::machine;
  const std::u16string common = std::u16string(m::kCommonAppDataDir) + u"\\Microsoft\\Windows\\Start Menu";
  Strings(db, u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", REG_SZ,
          {{u"Common Programs", common + u"\\Programs"},
           {u"Common Start Menu", common},
           {u"Common Desktop", std::u16string(m::kPublicDir) + u"\\Desktop"},
           {u"Common AppData", std::u16string(m::kCommonAppDataDir)},
           {u"Common Documents", std::u16string(m::kCommonDocumentsDir)}});

  const std::u16string profile = m::UserProfileDir();
  const std::u16string roaming = profile + u"\\AppData\\Roaming";
  const std::u16string startMenu = roaming + u"\\Microsoft\\Windows\\Start Menu";
  Strings(db, u"HKEY_USERS\\" + m::GetFacts().userName + u"\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
          REG_SZ,
          {{u"Programs", startMenu + u"\\Programs"},
           {u"Start Menu", startMenu},
           {u"Desktop", profile + u"\\Desktop"},
           {u"Personal", profile + u"\\Documents"},
           {u"AppData", roaming},
           {u"Local AppData", profile + u"\\AppData\\Local"},
           {u"Templates", roaming + u"\\Microsoft\\Windows\\Templates"}});

  // The programs started at every logon, empty on a new machine.
  Key(db, u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");

  // The profiles of the service accounts and of the machine's user.
  const std::u16string profiles = u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
  Strings(db, profiles, REG_EXPAND_SZ, {{u"ProfilesDirectory", u"%SystemDrive%\\Users"}});
  Strings(db, profiles + u"\\S-1-5-18", REG_EXPAND_SZ, {{u"ProfileImagePath", u"%systemroot%\\system32\\config\\systemprofile"}});
  Strings(db, profiles + u"\\S-1-5-19", REG_EXPAND_SZ, {{u"ProfileImagePath", u"%systemroot%\\ServiceProfiles\\LocalService"}});
  Strings(db, profiles + u"\\S-1-5-20", REG_EXPAND_SZ, {{u"ProfileImagePath", u"%systemroot%\\ServiceProfiles\\NetworkService"}});
  Strings(db, profiles + u"\\" + std::u16string(kernel::kUserSidText), REG_EXPAND_SZ, {{u"ProfileImagePath", profile}});
}

}  // namespace korla::registry
