// One connection to a virtual USB printer: tagged request packets and the
// replies that a receiving thread hands to whoever waits for them, so that a
// read may stay pending while other requests go back and forth. A reply
// longer than a packet may be fails its request with ERROR_INVALID_DATA.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/kernel/types.h"

namespace korla::devices {

class KORLA_EXPORT UsbConnection {
 public:
  // How long a request waits for the printer's process, in machine time,
  // before it fails with ERROR_SEM_TIMEOUT.
  static constexpr DWORD kAnswerBoundMs = 10000;
  // What a started request's reply brings: ERROR_SUCCESS and its data, or an error.
  using Completion = std::function<void(DWORD error, std::string_view data)>;

  // Connects to the printer behind a USB device; nullptr when none answers.
  static std::unique_ptr<UsbConnection> Open(std::u16string_view usbInstanceId);
  UsbConnection(const UsbConnection&) = delete;
  UsbConnection& operator=(const UsbConnection&) = delete;
  // Ends what is still pending with ERROR_OPERATION_ABORTED.
  ~UsbConnection();

  // Sends one request and waits for its reply, at most `boundMs` (INFINITE:
  // until the printer answers or goes away); false with the last error set
  // when the printer is gone, refused the request or did not answer in time.
  bool Request(char op, std::string_view data, std::string* reply, DWORD boundMs = kAnswerBoundMs);
  // Sends a request whose reply goes to `done` on the receiving thread;
  // `key` names it for Cancel and Wait. False (last error set) when it
  // cannot be sent; `done` is not called then.
  bool Start(char op, std::string_view data, const void* key, Completion done);
  // Asks the printer to end the pending reads named `key` (all named ones for
  // nullptr), which then complete with ERROR_OPERATION_ABORTED unless their
  // reply came first; false when none is pending.
  bool Cancel(const void* key);
  // Waits until no request named `key` is pending.
  void Wait(const void* key);

 private:
  struct Pending {
    const void* key;
    Completion done;
    bool running = false;  // its completion is being called
  };

  UsbConnection(int fd, int wakeRead, int wakeWrite);
  // Enters a request and sends it; its tag, or 0 (last error set).
  std::uint32_t Send(char op, std::string_view data, const void* key, Completion done);
  // Calls the completion of a pending request, if it still waits, and forgets it.
  void Finish(std::uint32_t tag, DWORD error, std::string_view data);
  void Receive();

  const int fd_;
  const int wakeRead_, wakeWrite_;
  std::mutex mutex_;
  std::condition_variable finished_;
  std::map<std::uint32_t, Pending> pending_;
  std::uint32_t nextTag_ = 1;
  bool gone_ = false;
  std::thread receiver_;
};

}  // namespace korla::devices
