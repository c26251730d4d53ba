// One connection to a virtual USB printer: request packets and their replies.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/kernel/types.h"

namespace korla::devices {

class UsbConnection {
 public:
  // Connects to the printer behind a USB device; nullopt when none answers.
  static std::optional<UsbConnection> Open(std::u16string_view usbInstanceId);
  UsbConnection(UsbConnection&& other) noexcept;
  UsbConnection& operator=(UsbConnection&&) = delete;
  ~UsbConnection();

  // Sends one request and waits for its reply; false (last error set) when
  // the printer is gone.
  bool Request(char op, std::string_view data, std::string* reply);

 private:
  explicit UsbConnection(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace korla::devices
