#include "platform/testing/package_layout.h"

#include <gtest/gtest.h>

#include "platform/kernel/process.h"
#include "platform/kernel/text.h"

namespace korla::testing {

std::filesystem::path PackageFile(std::string_view packagePath) { return std::filesystem::path(KORLA_PACKAGE_TREE) / packagePath; }

bool LayOutFromPackage(std::u16string_view windowsFolder, std::initializer_list<std::string_view> packageFiles) {
  bool laid = true;
  for (const std::string_view file : packageFiles) {
    const auto source = PackageFile(file);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(source, ec)) {
      ADD_FAILURE() << "the package holds no " << file << " (" << source.string() << ")";
      laid = false;
      continue;
    }
    const std::u16string separator = windowsFolder.ends_with(u'\\') ? u"" : u"\\";
    const std::u16string target = std::u16string(windowsFolder) + separator + text::Utf8ToUtf16(source.filename().string());
    if (!kernel::InstallProgram(source, target)) {
      ADD_FAILURE() << "cannot lay " << file << " out at " << text::Utf16ToUtf8(target);
      laid = false;
    }
  }
  return laid;
}

}  // namespace korla::testing
