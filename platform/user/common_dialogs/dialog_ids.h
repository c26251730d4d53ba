// The templates and control ids of the common dialogs, under the names and
// numbers Windows gives them, so programs and tests find the controls by id.
// Constants rather than macros: the short Windows names would otherwise
// replace any word spelt alike.
#pragma once

namespace korla::common_dialogs {

// Templates of comdlg32.dll
inline constexpr int kOpenFileTemplate = 1547;  // NEWFILEOPENORD
inline constexpr int kColorTemplate = 10;       // DLG_COLOR

}  // namespace korla::common_dialogs

// The open dialog
inline constexpr int chx1 = 0x0410;     // open as read-only
inline constexpr int pshHelp = 0x040E;  // Help
inline constexpr int stc1 = 0x0440;     // the folder shown
inline constexpr int stc2 = 0x0441;     // "Files of type" label
inline constexpr int stc3 = 0x0442;     // "File name" label
inline constexpr int stc4 = 0x0443;     // "Look in" label
inline constexpr int lst1 = 0x0460;     // folders and files
inline constexpr int cmb1 = 0x0470;     // file types (the filter)
inline constexpr int cmb2 = 0x0471;     // look in: the folder and those above it
inline constexpr int cmb13 = 0x047C;    // file name

// The colour dialog
inline constexpr int COLOR_LUMSCROLL = 702;
inline constexpr int COLOR_HUE = 703;
inline constexpr int COLOR_SAT = 704;
inline constexpr int COLOR_LUM = 705;
inline constexpr int COLOR_RED = 706;
inline constexpr int COLOR_GREEN = 707;
inline constexpr int COLOR_BLUE = 708;
inline constexpr int COLOR_CURRENT = 709;
inline constexpr int COLOR_RAINBOW = 710;
inline constexpr int COLOR_ADD = 712;
inline constexpr int COLOR_MIX = 719;  // "Define Custom Colors >>"
inline constexpr int COLOR_BOX1 = 720;  // the 48 basic colours
inline constexpr int COLOR_CUSTOM1 = 721;  // the 16 custom colours
