// A connection's replies from a printer that this test plays itself, packet
// by packet, over the printer's socket.
#include "platform/devices/usb_connection.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/devices/usb_printer.h"
#include "platform/kernel/errors.h"
#include "platform/testing/temp_machine.h"

using namespace korla::devices;

namespace {

constexpr char16_t kDevice[] = u"USB\\VID_0000&PID_0000\\PLAYED";

class UsbConnectionTest : public korla::testing::MachineTest {
 protected:
  void SetUp() override {
    const auto path = UsbPrinterSocket(kDevice);
    std::filesystem::create_directories(path.parent_path());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.string().size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, path.c_str());
    listener_ = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener_, 1), 0);
  }
  void TearDown() override {
    if (printer_ >= 0) ::close(printer_);
    ::close(listener_);
  }

  // Opens the connection and takes the printer's end of it.
  std::unique_ptr<UsbConnection> Open() {
    auto connection = UsbConnection::Open(kDevice);
    printer_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    EXPECT_GE(printer_, 0);
    return connection;
  }
  void Send(const std::string& packet) {
    EXPECT_EQ(::send(printer_, packet.data(), packet.size(), MSG_NOSIGNAL), static_cast<ssize_t>(packet.size()));
  }
  // The request that reached the printer: its operation and tag.
  std::string Received() {
    std::string packet(usbprint::kMaxPacket, '\0');
    const ssize_t got = ::recv(printer_, packet.data(), packet.size(), 0);
    packet.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return packet;
  }

  int listener_ = -1;
  int printer_ = -1;
};

struct Completion {
  int calls = 0;
  DWORD error = 0;
  std::string data;
};

TEST_F(UsbConnectionTest, EachReplyEndsTheRequestItsTagNames) {
  const std::string fullData(usbprint::kMaxData, 'd');
  struct Case {
    const char* what;
    std::string reply;  // to a read with tag 1
    DWORD error;
    std::size_t size;
  } cases[] = {
      {"done, with data", usbprint::kDone + usbprint::LittleEndian32(1) + "abc", ERROR_SUCCESS, 3},
      {"done, with as much data as a reply carries", usbprint::kDone + usbprint::LittleEndian32(1) + fullData, ERROR_SUCCESS,
       usbprint::kMaxData},
      {"refused", usbprint::kRefused + usbprint::LittleEndian32(1), ERROR_GEN_FAILURE, 0},
      {"cancelled", usbprint::kCancelled + usbprint::LittleEndian32(1), ERROR_OPERATION_ABORTED, 0},
      {"a status nobody knows", "?" + usbprint::LittleEndian32(1) + "abc", ERROR_GEN_FAILURE, 3},
      // Longer than a packet may be: the request fails rather than take the part that fit.
      {"longer than a reply may be", usbprint::kDone + usbprint::LittleEndian32(1) + fullData + "x", ERROR_INVALID_DATA, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto connection = Open();
    ASSERT_TRUE(connection);
    Completion read;
    ASSERT_TRUE(connection->Start(usbprint::kRead, usbprint::LittleEndian32(64), &read, [&read](DWORD error, std::string_view data) {
      ++read.calls;
      read.error = error;
      read.data = data;
    }));
    EXPECT_EQ(Received(), usbprint::kRead + usbprint::LittleEndian32(1) + usbprint::LittleEndian32(64));
    Send(usbprint::kDone + usbprint::LittleEndian32(7) + "not ours");  // no request has tag 7
    Send(std::string(1, usbprint::kDone) + '\1');                     // too short to name a tag
    Send("");                                                          // empty, and the printer still there
    Send(c.reply);
    connection->Wait(&read);
    EXPECT_EQ(read.calls, 1);
    EXPECT_EQ(read.error, c.error);
    EXPECT_EQ(read.data.size(), c.size);
    connection.reset();
    ::close(printer_);
    printer_ = -1;
  }
}

TEST_F(UsbConnectionTest, RequestsStillPendingWhenThePrinterGoesAwayFail) {
  auto connection = Open();
  ASSERT_TRUE(connection);
  Completion read;
  ASSERT_TRUE(connection->Start(usbprint::kRead, usbprint::LittleEndian32(64), &read, [&read](DWORD error, std::string_view) {
    ++read.calls;
    read.error = error;
  }));
  Received();
  ::close(printer_);
  printer_ = -1;
  connection->Wait(&read);
  EXPECT_EQ(read.calls, 1);
  EXPECT_EQ(read.error, static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
  EXPECT_FALSE(connection->Request(usbprint::kGetState, {}, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
}

}  // namespace
