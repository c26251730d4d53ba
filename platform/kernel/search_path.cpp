#include "platform/kernel/drive_files.h"
#include "platform/kernel/search_path.h"

#include <filesystem>

#include "platform/kernel/machine.h"

namespace korla::kernel {

std::u16string FileNameOf(std::u16string_view path) {
  const auto slash = path.find_last_of(u"\\/");
  return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

std::u16string FolderOf(std::u16string_view path) {
  const auto slash = path.find_last_of(u"\\/");
  return std::u16string(slash == std::u16string_view::npos ? std::u16string_view() : path.substr(0, slash));
}

std::u16string WithDefaultExtension(std::u16string_view name, std::u16string_view extension) {
  std::u16string out(name);
  if (FileNameOf(out).find(u'.') == std::u16string::npos) out += extension;
  return out;
}

std::optional<std::u16string> FindInFolders(std::u16string_view name, std::initializer_list<std::u16string> folders) {
  for (const std::u16string& folder : folders) {
    auto full = machine::FullWindowsPath(folder + u"\\" + std::u16string(name));
    auto host = full ? machine::MapPath(*full) : std::nullopt;
    struct stat st;
    if (host && machine::StatInDrives(*host, &st) == 0 && S_ISREG(st.st_mode)) return full;
  }
  return std::nullopt;
}

}  // namespace korla::kernel
