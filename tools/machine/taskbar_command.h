// The machine's taskbar, for korla-machine:
//   korla-machine taskbar restart            the taskbar starts over, as when the shell starts: every
//                                            program hears "TaskbarCreated" and may put its icon back
//   korla-machine taskbar EDGE THICKNESS     a person drags it to an edge (bottom, top, left or right) and
//                                            sizes it: the work area changes and every program hears of it
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace korla::machine_tool {

// args[0] is "taskbar". Throws std::invalid_argument for words it does not
// take and std::runtime_error when the taskbar does not fit there.
void TaskbarCommand(const std::vector<std::string>& args, std::ostream& out);

}  // namespace korla::machine_tool
