// The window commands of korla-machine, over the automation interface, for a
// person at a terminal or a script:
//   korla-machine windows [--controls]        top-level windows of every process
//   korla-machine controls HWND               a window's controls: id, class, text, state, items, place
//   korla-machine picture HWND FILE.png       a picture of a window
//   korla-machine wait CLASS TITLE [MS]       waits for a visible window ("-" for any class or title)
//   korla-machine box HWND                    a message box's text, caption and flags
//   korla-machine act HWND VERB ARGS...       acts on a window as a person would (see kActUsage)
// Each writes what it found to `out` and answers 0, or 1 when the window or
// the action failed, 2 for words it does not take. An action that closed its
// window (and perhaps ended its program) says so.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace korla::machine_tool {

inline constexpr const char* kActUsage =
    "       korla-machine act HWND click ID | click-at X Y | double-click-at X Y | drag X1 Y1 X2 Y2\n"
    "                              | check ID 0|1|2 | set-text ID TEXT | choose ID ITEM | type TEXT\n"
    "                              | key KEY [ctrl] [shift] | scroll ID vert|horz CODE [POS]\n"
    "                              | menu ITEM... | answer BUTTON-ID\n";

int ListWindows(const std::vector<std::string>& args, std::ostream& out);
int ShowControls(const std::vector<std::string>& args, std::ostream& out);
int SavePicture(const std::vector<std::string>& args, std::ostream& out);
int WaitForWindow(const std::vector<std::string>& args, std::ostream& out);
int ShowMessageBox(const std::vector<std::string>& args, std::ostream& out);
int Act(const std::vector<std::string>& args, std::ostream& out);

}  // namespace korla::machine_tool
