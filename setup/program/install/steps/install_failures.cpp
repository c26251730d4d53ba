// The install sequence's fatal ends: a message through the report, then the
// process ends.
#include <string>

#include "setup/operations/package_paths.h"
#include "setup/operations/string_text.h"
#include "setup/program/install/steps/install_sequence.h"

namespace {

constexpr UINT IDS_NOT_EXIST = 201;

}  // namespace

void InstallSequence::ExitForMissingFile(std::u16string_view configuredPath) {
  WCHAR notExist[1024] = u"donot exist";
  LoadStringText(IDS_NOT_EXIST, notExist);
  ExitForFailure(std::u16string(setup::FileNamePart(configuredPath)) + notExist);
}

void InstallSequence::ExitForFailure(const std::u16string& text) { m_report.ExitWithMessage(text.c_str(), g_szTitle, MB_OK | MB_ICONWARNING); }
