// The window commands of korla-machine, over the automation interface, for a
// person at a terminal or a script:
//   korla-machine windows [--controls]        top-level windows of every process
//   korla-machine controls HWND               a window's controls: id, class, text, state, items, place
//   korla-machine picture HWND FILE.png       a picture of a window that shows
//   korla-machine wait CLASS TITLE [MS]       waits for a visible window ("-" for any class or title)
//   korla-machine box HWND                    a message box's text, caption and flags
//   korla-machine sysmenu HWND                a window's window menu: ids, texts, states
//   korla-machine tray                        the icons of the tray: window, id, tip
//   korla-machine act HWND VERB ARGS...       acts on a window as a person would (see kActUsage)
// Each writes what it found to `out`. Words it does not take throw
// std::invalid_argument with the reason; a window or an action that fails
// throws std::runtime_error saying what went wrong and what to try. An action
// that closed its window (and perhaps ended its program) says so.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace korla::machine_tool {

inline constexpr const char* kScrollCodes = "lineup, linedown, pageup, pagedown, thumb (with POS), top or bottom";

inline constexpr const char* kActUsage =
    "       korla-machine act HWND click ID | click-at X Y | double-click-at X Y | drag X1 Y1 X2 Y2\n"
    "                              | check ID 0|1|2 | set-text ID TEXT | choose ID ITEM | type TEXT\n"
    "                              | key KEY [ctrl] [shift] | scroll ID vert|horz CODE [POS]\n"
    "                              | choose-rows ID ITEM... | click-row ID ITEM [ctrl] [shift] | menu ITEM... | close | tray ICON-ID left|right|double\n"
    "                              | answer BUTTON-ID\n"
    "         KEY: a letter, a digit, enter, escape, tab, space, back, delete, insert, home, end,\n"
    "              pageup, pagedown, left, right, up, down, f1 to f12 (in any case)\n"
    "         CODE: lineup, linedown, pageup, pagedown, thumb (with POS), top or bottom\n"
    "         HWND: a window handle as korla-machine windows lists it (hexadecimal)\n";

void ListWindows(const std::vector<std::string>& args, std::ostream& out);
void ShowControls(const std::vector<std::string>& args, std::ostream& out);
void SavePicture(const std::vector<std::string>& args, std::ostream& out);
void WaitForWindow(const std::vector<std::string>& args, std::ostream& out);
void ShowMessageBox(const std::vector<std::string>& args, std::ostream& out);
void ShowSystemMenu(const std::vector<std::string>& args, std::ostream& out);
void ShowTray(const std::vector<std::string>& args, std::ostream& out);
void Act(const std::vector<std::string>& args, std::ostream& out);

}  // namespace korla::machine_tool
