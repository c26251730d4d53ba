// Feeds arbitrary datagrams to the window channel of a program, as any
// process of the user may send them. The program, a child with one window,
// must neither end nor stop serving: after each datagram a message sent to
// its window through the channel must come back answered. The datagram is
// sent in this process's name (bytes 8 to 11) with call id 0 (bytes 4 to 7)
// and, where it is long enough, names the child's window (bytes 12 to 19), so
// that it gets past the header.
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/kernel/machine.h"
#include "platform/user/automation.h"
#include "platform/user/fuzzed_program.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace {

pid_t child = -1;
HWND window = nullptr;
int fd = -1;
sockaddr_un port{};

// The child's window keeps itself: closing, the system menu and presses on
// its frame (which would hold it in a loop that moves it) are ignored, so
// that only a fault ends or holds it.
LRESULT CALLBACK KeptProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE || message == WM_SYSCOMMAND || (message >= WM_NCMOUSEMOVE && message <= 0x00AD)) return 0;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

[[noreturn]] void RunChild() {
  WNDCLASSEXW info{};
  info.cbSize = sizeof info;
  info.lpfnWndProc = KeptProc;
  info.lpszClassName = u"KorlaFuzzed";
  RegisterClassExW(&info);
  HWND own = CreateWindowExW(0, u"KorlaFuzzed", u"Fuzzed", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100, nullptr,
                             nullptr, nullptr, nullptr);
  if (!own) std::_Exit(1);
  for (MSG message;;)
    if (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
}

void Check(bool fine, const char* what) {
  if (fine) return;
  int status = 0;
  if (::waitpid(child, &status, WNOHANG) == child) std::fprintf(stderr, "the program ended (status %d)\n", status);
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  child = korla::testing::StartFuzzedProgram(RunChild);
  window = korla::automation::WaitForWindow(u"KorlaFuzzed", u"Fuzzed");
  Check(window != nullptr, "the program's window did not show");
  port.sun_family = AF_UNIX;
  std::string path = (korla::machine::RuntimeDir() / "user" / "ports" / std::to_string(child)).string();
  std::strncpy(port.sun_path, path.c_str(), sizeof port.sun_path - 1);
  fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<char> datagram(data, data + size);
  auto self = static_cast<std::uint32_t>(::getpid());
  auto handle = reinterpret_cast<std::uint64_t>(window);
  constexpr std::uint32_t kAutomation = 9, kPointer = 10;
  std::uint32_t kind = 0;
  if (datagram.size() >= 4) std::memcpy(&kind, datagram.data(), 4);
  if (datagram.size() >= 12) std::memcpy(datagram.data() + 8, &self, sizeof self);
  // The program answers to this process's channel under the datagram's call
  // id: an id this process's own calls never use (they count from 1), so the
  // answer is not taken for that of the check below.
  if (datagram.size() >= 8) std::memset(datagram.data() + 4, 0, 4);
  // An automation request names its window after the operation.
  std::size_t windowAt = kind == kAutomation ? 16 : 12;
  if (kind != kPointer && datagram.size() >= windowAt + 8) std::memcpy(datagram.data() + windowAt, &handle, sizeof handle);
  ::sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&port), sizeof port);
  DWORD_PTR answer = 0;
  Check(SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 30000, &answer) != 0, "the program stopped serving");
  return 0;
}
