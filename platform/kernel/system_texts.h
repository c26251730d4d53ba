// The texts of the system's own windows (buttons of message boxes, property
// sheets and wizards, window menus, titles the spooler gives its sheets,
// messages of the common dialogs), in the machine's user-interface language
// as Windows shows them: Simplified Chinese on a machine whose UI language is
// Chinese of the PRC or Singapore, English on every other.
#pragma once

#include <string>
#include <string_view>

#include "platform/kernel/types.h"

namespace korla::system_texts {

enum class Text {
  kOk,
  kCancel,
  kYes,
  kNo,
  kAbort,
  kRetry,
  kIgnore,
  kTryAgain,
  kContinue,
  kError,  // a message box's caption when none is given
  kApply,
  kHelp,
  kClose,
  kBack,
  kNext,
  kFinish,
  kRestore,
  kMove,
  kSize,
  kMinimize,
  kMaximize,
  kCloseWindow,  // the window menu's Close with its key
  kOpen,         // the open dialog's title
  kFolderMissing,
  kNameInvalid,
  kPathMissing,
  kFileMissing,
  // Titles made from a name, which stands where "%s" is.
  kPropertiesTitle,           // a property sheet with PSH_PROPTITLE
  kPrintingPreferencesTitle,  // a printer's document settings for the user or an application
  kPrintingDefaultsTitle,     // a printer's default document settings for every user
};

KORLA_EXPORT std::u16string_view Of(Text text);

// A title text with `name` in place of its "%s".
KORLA_EXPORT std::u16string Title(Text title, std::u16string_view name);

}  // namespace korla::system_texts
