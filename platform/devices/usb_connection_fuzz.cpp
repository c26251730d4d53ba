// A virtual USB printer that answers anything: arbitrary reply packets, then
// it goes away. Whatever it sends, every pending request completes exactly
// once, none with more data than a reply may carry, and none as if the
// printer had gone while it is still there (a connection that stops reading
// early would also leave this program waiting to send).
//
// The input is a list of packets, each [KiB of zeros to append][16-bit
// length][that many bytes]. The connection's first requests are four reads
// (tags 1 to 4) and a state request (tag 5).
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/devices/usb_connection.h"
#include "platform/devices/usb_printer.h"
#include "platform/kernel/errors.h"
#include "platform/testing/temp_machine.h"

using namespace korla::devices;

namespace {

constexpr char16_t kDevice[] = u"USB\\VID_0000&PID_0000\\FUZZ";

int Listen() {
  const auto path = UsbPrinterSocket(kDevice);
  std::filesystem::create_directories(path.parent_path());
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string name = path.string();
  if (name.size() >= sizeof address.sun_path) std::abort();
  std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 1) != 0) std::abort();
  return fd;
}

// libFuzzer's own timer interrupts blocking calls (it sets no SA_RESTART).
template <typename Call>
auto Retrying(Call call) {
  for (;;) {
    const auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

struct Completion {
  int calls = 0;
  DWORD error = 0;
  std::size_t size = 0;
};

bool Known(DWORD error) {
  return error == ERROR_SUCCESS || error == ERROR_OPERATION_ABORTED || error == ERROR_GEN_FAILURE ||
         error == ERROR_DEVICE_NOT_CONNECTED || error == ERROR_INVALID_DATA;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static korla::testing::TempMachine machine;
  static const int listener = Listen();
  auto connection = UsbConnection::Open(kDevice);
  const int printer = Retrying([] { return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC); });
  if (!connection || printer < 0) std::abort();

  std::array<Completion, 4> reads;
  std::atomic<bool> gone = false;
  for (auto& read : reads) {
    auto done = [&read, &gone](DWORD error, std::string_view reply) {
      if (error == ERROR_DEVICE_NOT_CONNECTED && !gone) std::abort();
      ++read.calls;
      read.error = error;
      read.size = reply.size();
    };
    const bool started = connection->Start(usbprint::kRead, usbprint::LittleEndian32(64), &read, done);
    if (!started) std::abort();
  }
  bool answered = false;
  std::string state;
  DWORD stateError = ERROR_SUCCESS;
  std::thread request([&] {
    answered = connection->Request(usbprint::kGetState, {}, &state, INFINITE);
    if (!answered) stateError = GetLastError();
  });
  // Every request has reached the printer before it answers.
  std::string packet(usbprint::kMaxPacket + 1, '\0');
  for (int i = 0; i < 5; ++i)
    if (Retrying([&] { return ::recv(printer, packet.data(), packet.size(), 0); }) <= 0) std::abort();

  std::size_t at = 0;
  while (size - at >= 3) {
    const std::size_t zeros = (data[at] % 80) * std::size_t{1024};
    const std::size_t length = std::min<std::size_t>(data[at + 1] | data[at + 2] << 8, size - at - 3);
    packet.assign(reinterpret_cast<const char*>(data + at + 3), length);
    packet.append(zeros, '\0');
    at += 3 + length;
    (void)Retrying([&] { return ::send(printer, packet.data(), packet.size(), MSG_NOSIGNAL); });
  }
  gone = true;
  ::close(printer);

  for (auto& read : reads) connection->Wait(&read);
  request.join();
  for (const auto& read : reads)
    if (read.calls != 1 || !Known(read.error) || (read.error == ERROR_SUCCESS && read.size > usbprint::kMaxData)) std::abort();
  if (answered ? state.size() > usbprint::kMaxData : !Known(stateError)) std::abort();
  connection.reset();
  return 0;
}
