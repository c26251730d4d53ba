#include "tools/machine/taskbar_command.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "platform/shell/app_bar.h"
#include "platform/shell/notify_icon.h"

namespace korla::machine_tool {
namespace {

constexpr std::pair<const char*, UINT> kEdges[] = {
    {"bottom", ABE_BOTTOM}, {"top", ABE_TOP}, {"left", ABE_LEFT}, {"right", ABE_RIGHT}};

}  // namespace

void TaskbarCommand(const std::vector<std::string>& args, std::ostream& out) {
  if (args.size() == 2 && args[1] == "restart") {
    shell::RestartTaskbar();
    out << "the taskbar started over: korla-machine tray lists the icons the programs put back\n";
    return;
  }
  if (args.size() != 3) throw std::invalid_argument("taskbar takes restart, or an edge and a thickness");
  const auto* edge = std::find_if(std::begin(kEdges), std::end(kEdges), [&](const auto& e) { return args[1] == e.first; });
  if (edge == std::end(kEdges)) throw std::invalid_argument("\"" + args[1] + "\" is no edge: bottom, top, left or right");
  long thickness = 0;
  const auto [end, error] = std::from_chars(args[2].data(), args[2].data() + args[2].size(), thickness);
  if (error != std::errc() || end != args[2].data() + args[2].size())
    throw std::invalid_argument("\"" + args[2] + "\" is no thickness in pixels");
  if (!shell::MoveTaskbar(edge->second, static_cast<LONG>(thickness)))
    throw std::runtime_error("a taskbar " + args[2] + " pixels thick does not fit at the " + args[1] + " of the screen");
  out << "the taskbar is at the " << args[1] << ", " << thickness << " pixels thick\n";
}

}  // namespace korla::machine_tool
