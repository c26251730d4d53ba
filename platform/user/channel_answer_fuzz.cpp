// Feeds arbitrary answers to this process's calls on another program. The
// program, a child, owns a window handle and answers every request it gets
// with the input's bytes; this process then asks about that window through
// the interfaces that read such answers. None may fail otherwise than by
// refusing: no read beyond the answer, no count believed beyond its bytes.
//
// The input is [call][answer form][answer bytes]; the answer form picks an
// answer in the datagram, one preceded by the notice that the request is
// being served, one in a sealed memory file, or an unsealed file (refused)
// followed by the answer in the datagram.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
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

constexpr std::uint32_t kReply = 0, kTaken = 0xFFFFFFFE, kReplyInFile = 0xFFFFFFFD;
constexpr std::size_t kMaxAnswer = 64 * 1024;
// A handle of a block that this process never hands out.
constexpr std::uint64_t kBlock = 4096, kHandleBlock = 256;
const HWND kWindow = reinterpret_cast<HWND>(0x10000 + 2 * kHandleBlock * kBlock);

// The answer the child gives, shared with it.
struct Answer {
  std::atomic<std::uint32_t> form;
  std::atomic<std::uint32_t> size;
  char bytes[kMaxAnswer];
};

pid_t child = -1;
Answer* shared = nullptr;

std::filesystem::path PortOf(std::uint32_t pid) { return korla::machine::RuntimeDir() / "user" / "ports" / std::to_string(pid); }

bool Address(const std::filesystem::path& path, sockaddr_un* address) {
  *address = sockaddr_un{};
  address->sun_family = AF_UNIX;
  const std::string text = path.string();
  if (text.size() >= sizeof address->sun_path) return false;
  std::memcpy(address->sun_path, text.c_str(), text.size() + 1);
  return true;
}

void Send(int fd, std::uint32_t to, std::uint32_t kind, std::uint32_t id, const char* body, std::size_t size, int file = -1) {
  sockaddr_un address;
  if (!Address(PortOf(to), &address)) return;
  std::vector<char> bytes(12 + size);
  const std::uint32_t self = static_cast<std::uint32_t>(::getpid());
  std::memcpy(bytes.data(), &kind, 4);
  std::memcpy(bytes.data() + 4, &id, 4);
  std::memcpy(bytes.data() + 8, &self, 4);
  if (size) std::memcpy(bytes.data() + 12, body, size);
  iovec part{bytes.data(), bytes.size()};
  msghdr header{};
  header.msg_name = &address;
  header.msg_namelen = sizeof address;
  header.msg_iov = &part;
  header.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  if (file >= 0) {
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    cmsghdr* rights = CMSG_FIRSTHDR(&header);
    rights->cmsg_level = SOL_SOCKET;
    rights->cmsg_type = SCM_RIGHTS;
    rights->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(rights), &file, sizeof file);
  }
  (void)::sendmsg(fd, &header, MSG_NOSIGNAL);
}

int FileOf(const char* bytes, std::size_t size, bool sealed) {
  const int file = ::memfd_create("answer", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (file < 0) return -1;
  if (size && ::write(file, bytes, size) != static_cast<ssize_t>(size)) std::_Exit(1);
  if (sealed) ::fcntl(file, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
  return file;
}

// The child: owns kWindow's block and answers every request with the shared answer.
[[noreturn]] void RunChild() {
  const auto self = static_cast<std::uint32_t>(::getpid());
  std::error_code ignored;
  std::filesystem::create_directories(PortOf(self).parent_path(), ignored);
  const int owners = ::open((korla::machine::RuntimeDir() / "user" / "handle-owners").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (owners < 0 || ::pwrite(owners, &self, sizeof self, static_cast<off_t>(kBlock * sizeof self)) != sizeof self) std::_Exit(1);
  ::close(owners);
  sockaddr_un address;
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || !Address(PortOf(self), &address) || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    std::_Exit(1);
  std::vector<char> request(1 << 20);
  for (;;) {
    const ssize_t n = ::recv(fd, request.data(), request.size(), 0);
    if (n < 12) continue;
    std::uint32_t id, caller;
    std::memcpy(&id, request.data() + 4, 4);
    std::memcpy(&caller, request.data() + 8, 4);
    const std::uint32_t form = shared->form.load(std::memory_order_acquire);
    const std::uint32_t size = std::min<std::uint32_t>(shared->size.load(std::memory_order_acquire), kMaxAnswer);
    switch (form % 4) {
      case 0:
        Send(fd, caller, kReply, id, shared->bytes, size);
        break;
      case 1:
        Send(fd, caller, kTaken, id, nullptr, 0);
        Send(fd, caller, kReply, id, shared->bytes, size);
        break;
      default: {
        const int file = FileOf(shared->bytes, size, form % 4 == 2);
        Send(fd, caller, kReplyInFile, id, nullptr, 0, file);
        if (file >= 0) ::close(file);
        if (form % 4 == 3) Send(fd, caller, kReply, id, shared->bytes, size);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  void* memory = ::mmap(nullptr, sizeof(Answer), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) std::abort();
  shared = new (memory) Answer{};
  child = korla::testing::StartFuzzedProgram(RunChild);
  // The child is ready once its port is there.
  if (!korla::automation::WaitFor([] { return std::filesystem::exists(PortOf(static_cast<std::uint32_t>(child))); }))
    std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size - 2 > kMaxAnswer) return 0;
  const std::uint8_t call = data[0];
  shared->size.store(0, std::memory_order_release);
  std::memcpy(shared->bytes, data + 2, size - 2);
  shared->form.store(data[1], std::memory_order_release);
  shared->size.store(static_cast<std::uint32_t>(size - 2), std::memory_order_release);

  WCHAR text[64];
  RECT rect;
  switch (call % 14) {
    case 0: GetWindowTextW(kWindow, text, 64); break;
    case 1: SendMessageW(kWindow, WM_USER, 1, 2); break;
    case 2: SendMessageW(kWindow, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text)); break;
    case 3: PostMessageW(kWindow, WM_USER, 1, 2); break;
    case 4: ShowWindow(kWindow, SW_SHOW); break;
    case 5: SetWindowPos(kWindow, nullptr, 1, 2, 3, 4, 0); break;
    case 6: GetPropW(kWindow, u"Fuzzed"); break;
    case 7: GetClassNameW(kWindow, text, 64); break;
    case 8: GetWindowRect(kWindow, &rect); break;
    case 9: korla::automation::ListWindows(); break;
    case 10: korla::automation::ReadControls(kWindow); break;
    case 11: korla::automation::ReadMenu(kWindow); break;
    case 12: korla::automation::TakePicture(kWindow); break;
    case 13: korla::automation::ReadMessageBox(kWindow); break;
  }
  return 0;
}
