// The channel between programs against forged datagrams and programs that
// end while they are asked something: another process of the same user sends
// what it likes, and the program serves on.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <thread>

#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"
#include "platform/testing/spawn.h"
#include "platform/testing/temp_machine.h"
#include "platform/user/automation.h"
#include "platform/user/automation_internal.h"
#include "platform/user/channel.h"
#include "platform/user/message.h"
#include "platform/user/peer_program_test.h"
#include "platform/user/picture_test_support.h"
#include "platform/user/window.h"
#include "platform/user/wire.h"

namespace korla::user::testing {
namespace {

namespace automation = korla::automation;

std::string Hex(const WireWriter& datagram) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (char byte : datagram.bytes()) {
    hex += kDigits[static_cast<unsigned char>(byte) >> 4];
    hex += kDigits[static_cast<unsigned char>(byte) & 15];
  }
  return hex;
}

// A datagram's header: its kind, call id and the process it claims to come
// from ("ssssssss": the forger itself).
std::string Header(std::uint32_t kind, std::uint32_t id, std::uint32_t claimed) {
  return Hex(WireWriter().U32(kind).U32(id).U32(claimed));
}
constexpr char kForgerItself[] = "ssssssss";

std::string Port(int pid) { return (machine::RuntimeDir() / "user" / "ports" / std::to_string(pid)).string(); }

// A request as the forger sends it, in its own name.
std::string Forged(Request kind, const WireWriter& body) {
  return Header(static_cast<std::uint32_t>(kind), 1, 0).replace(16, 8, kForgerItself) + Hex(body);
}

WireWriter SendBody(HWND window, UINT message, std::uint64_t wParam, std::uint64_t lParam, DWORD timeout = 1000) {
  WireWriter body;
  body.U64(reinterpret_cast<std::uint64_t>(window)).U32(message).U64(wParam).U64(lParam).U32(timeout).Text(u"");
  return body;
}

// Sends datagrams to a process's channel from another process.
int Forge(int pid, std::vector<std::string> args) {
  args.insert(args.begin(), {CHANNEL_FORGER, Port(pid)});
  return korla::testing::Wait(korla::testing::Spawn(args));
}

using ChannelTest = PeerProgramTest;

TEST_F(ChannelTest, ForgedDatagramsNeitherEndAProgramNorSilenceItsChannel) {
  constexpr std::uint64_t kAddress = 0x414141414140;
  struct Case {
    const char* what;
    std::function<std::string(HWND peer, std::uint32_t peerPid)> datagram;
  };
  const Case cases[] = {
      {"a datagram shorter than a header", [](HWND, std::uint32_t) { return std::string("010203"); }},
      {"a stop in the program's own name", [](HWND, std::uint32_t peerPid) { return Header(0xFFFFFFFF, 0, peerPid); }},
      {"WM_GETTEXT into 2^62 characters",
       [](HWND peer, std::uint32_t) { return Forged(Request::kSend, SendBody(peer, WM_GETTEXT, std::uint64_t{1} << 62, 0)); }},
      {"WM_WINDOWPOSCHANGED with an address",
       [](HWND peer, std::uint32_t) { return Forged(Request::kSend, SendBody(peer, WM_WINDOWPOSCHANGED, 0, kAddress)); }},
      {"a picture to a path at an address",
       [](HWND peer, std::uint32_t) { return Forged(Request::kSend, SendBody(peer, 0x03F1, 0, kAddress)); }},
      {"WM_TIMER posted with a procedure at an address",
       [](HWND peer, std::uint32_t) {
         return Forged(Request::kPost, WireWriter().U64(reinterpret_cast<std::uint64_t>(peer)).U32(WM_TIMER).U64(1).U64(kAddress));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND peer = StartPeer();
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(Forge(pid_, {c.datagram(peer, static_cast<std::uint32_t>(pid_))}), 0);
    DWORD_PTR answer = 0;
    EXPECT_TRUE(SendMessageTimeoutW(peer, WM_USER, 2, 3, SMTO_NORMAL, automation::kDefaultTimeout, &answer))
        << "the program still serves its channel";
    EXPECT_EQ(answer, 5u);
    EXPECT_EQ(FindWindowW(u"KorlaPeer", nullptr), peer);
    ClosePeer(peer);  // it ends as it is asked, not by a fault
  }
}

std::size_t ThreadsOf(int pid) {
  std::error_code error;
  auto tasks = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error);
  return static_cast<std::size_t>(std::distance(begin(tasks), end(tasks)));
}

TEST_F(ChannelTest, AFloodOfRequestsThatWaitNeitherGrowsTheProgramsThreadsNorHoldsItsChannel) {
  HWND peer = StartPeer();
  ASSERT_NE(peer, nullptr);
  const std::size_t before = ThreadsOf(pid_);
  // The peer's window thread sleeps for good; each send after it waits for
  // that thread as long as its sender asks: for ever.
  EXPECT_EQ(Forge(pid_, {Forged(Request::kSend, SendBody(peer, WM_USER + 3, INFINITE, 0, INFINITE))}), 0);
  EXPECT_EQ(Forge(pid_, {"--each-id", "1000", Forged(Request::kSend, SendBody(peer, WM_USER, 2, 3, INFINITE))}), 0);
  // Answered by the serving thread once it has taken every datagram before.
  EXPECT_EQ(FindWindowW(u"KorlaPeer", nullptr), peer) << "the program still serves its channel";
  EXPECT_LE(ThreadsOf(pid_), before + 64) << "the waiting requests hold a bounded number of threads";
  // A request of another process that takes a thread of the peer's, but not
  // its window's sleeping one (it names no window of the peer's): the flood
  // of one sender leaves it a thread, and it is answered, not refused.
  const korla::testing::Ran other =
      korla::testing::Run({CHANNEL_FORGER, Port(pid_), "--answer", Forged(Request::kShowWindow, WireWriter().U64(0).U32(SW_SHOW))});
  EXPECT_EQ(other.exitCode, 0);
  EXPECT_EQ(other.out, "00000000\n") << "another program is still served";
  ::kill(pid_, SIGKILL);
  korla::testing::Wait(std::exchange(pid_, -1));
}

TEST_F(ChannelTest, ACallToAProgramThatStoppedReadingEndsOnItsBound) {
  HWND peer = StartPeer();
  ASSERT_NE(peer, nullptr);
  ::kill(pid_, SIGSTOP);
  int status = 0;
  ASSERT_EQ(::waitpid(pid_, &status, WUNTRACED), pid_);
  ASSERT_TRUE(WIFSTOPPED(status));
  // The stopped program's queue is filled to the brim with datagrams it will
  // drop as too short when it reads again.
  const int filler = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string port = Port(pid_);
  ASSERT_LT(port.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, port.c_str(), port.size() + 1);
  while (::sendto(filler, "x", 1, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&address), sizeof address) == 1) {
  }
  EXPECT_EQ(errno, EAGAIN) << "the queue is full";
  ::close(filler);

  DWORD_PTR answer = 0;
  SetLastError(0);
  EXPECT_EQ(SendMessageTimeoutW(peer, WM_USER, 2, 3, SMTO_NORMAL, 100, &answer), 0) << "the call gives up";
  ::kill(pid_, SIGCONT);
  EXPECT_EQ(SendMessageW(peer, WM_USER, 2, 3), 5) << "the program serves again";
  ClosePeer(peer);
}

TEST_F(ChannelTest, AReplyCountsOnlyFromTheProcessAsked) {
  HWND peer = StartPeer();
  ASSERT_NE(peer, nullptr);
  LRESULT result = 0;
  std::thread asking([&] { result = SendMessageW(peer, WM_USER + 8, 0, 0); });
  ASSERT_TRUE(automation::WaitFor([&] { return GetPropW(peer, u"Holding") != nullptr; }));
  // Replies to every call id this test could have made, in the peer's name
  // and in the forger's own; the forger also asks the test's channel to stop.
  std::string answer = Hex(WireWriter().U32(1).U32(0).U64(77).U32(0));
  int self = ::getpid();
  EXPECT_EQ(Forge(self, {"--each-id", "2000", Header(0, 0, static_cast<std::uint32_t>(pid_)) + answer,
                         Header(0, 0, 0).replace(16, 8, kForgerItself) + answer}),
            0);
  EXPECT_EQ(Forge(self, {Header(0xFFFFFFFF, 0, static_cast<std::uint32_t>(self))}), 0);
  EXPECT_TRUE(PostMessageW(peer, WM_USER + 9, 0, 0));
  asking.join();
  EXPECT_EQ(result, 8) << "the peer's own answer";
  EXPECT_EQ(SendMessageW(peer, WM_USER, 2, 3), 5) << "this program's channel still takes answers";
  ClosePeer(peer);
}

TEST_F(ChannelTest, AProgramThatEndsOnAMessageAnswersOrReleasesItsSender) {
  struct {
    bool post;
    LRESULT result;
  } cases[] = {{true, TRUE}, {false, 0}};
  for (auto c : cases) {
    SCOPED_TRACE(c.post ? "posted" : "sent");
    HWND peer = StartPeer();
    ASSERT_NE(peer, nullptr);
    // Posted: it is posted once queued, whatever the program does next. Sent:
    // the sender is not kept waiting for an answer that cannot come.
    SetLastError(0);
    LRESULT result = c.post ? PostMessageW(peer, WM_USER + 10, 0, 0) : SendMessageW(peer, WM_USER + 10, 0, 0);
    EXPECT_EQ(result, c.result);
    if (!c.post) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    }
    EXPECT_EQ(korla::testing::Wait(std::exchange(pid_, -1)), 3);
  }
}

std::vector<std::uint8_t> FromHex(const std::string& hex) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

// A picture request names no file: whatever its text says (the request once
// carried a path there), the program opens none and hands the PNG back.
TEST_F(ChannelTest, APictureComesBackAsBytesAndThePictureRequestWritesNoFile) {
  HWND peer = StartPeer();
  ASSERT_NE(peer, nullptr);
  const auto folder = machine_.root() / "named";
  std::filesystem::create_directory(folder);
  const auto named = folder / "picture.png";
  WireWriter body;
  body.U32(static_cast<std::uint32_t>(automation::Op::kPicture)).U64(reinterpret_cast<std::uint64_t>(peer)).U32(0).U32(0);
  body.Text(text::Utf8ToUtf16(named.string())).U32(automation::kDefaultTimeout).U32(0);
  const korla::testing::Ran forged = korla::testing::Run({CHANNEL_FORGER, Port(pid_), "--answer", Forged(Request::kAutomation, body)});
  ASSERT_EQ(forged.exitCode, 0);
  const auto answer = FromHex(forged.out);
  WireReader in(reinterpret_cast<const char*>(answer.data()), answer.size());
  EXPECT_EQ(in.U32(), static_cast<std::uint32_t>(automation::PictureOutcome::kTaken));
  const auto picture = DecodePicture(in.Bytes());
  EXPECT_TRUE(in.ok());
  EXPECT_EQ(picture.width, 300);
  EXPECT_EQ(picture.height, 200);
  EXPECT_TRUE(std::filesystem::is_empty(folder)) << "the program wrote " << named;

  const auto asked = automation::TakePicture(peer);
  EXPECT_EQ(asked.outcome, automation::PictureOutcome::kTaken);
  EXPECT_EQ(DecodePicture(asked.png), picture) << "an ordinary request gets the same picture";
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  ClosePeer(peer);
}

TEST_F(ChannelTest, OnlyMessagesWhoseParametersAreValuesOrCarriedTextsCross) {
  HWND peer = StartPeer();
  ASSERT_NE(peer, nullptr);
  WINDOWPOS position{};
  struct {
    UINT message;
    LPARAM lParam;
    bool post;
    DWORD error;  // 0: it crosses
  } cases[] = {
      {WM_USER, 3, false, 0},
      {WM_GETTEXTLENGTH, 0, false, 0},
      {WM_WINDOWPOSCHANGED, reinterpret_cast<LPARAM>(&position), false, ERROR_INVALID_PARAMETER},
      {WM_WINDOWPOSCHANGED, reinterpret_cast<LPARAM>(&position), true, ERROR_MESSAGE_SYNC_ONLY},
      {WM_SETTEXT, reinterpret_cast<LPARAM>(u"Posted"), true, ERROR_MESSAGE_SYNC_ONLY},
      {WM_TIMER, 0, true, 0},
      {0x1000 + 4 /* LVM_GETITEMCOUNT */, 0, false, ERROR_INVALID_PARAMETER},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.message);
    SetLastError(0);
    DWORD_PTR answer = 0;
    BOOL crossed = c.post ? PostMessageW(peer, c.message, 0, c.lParam)
                          : static_cast<BOOL>(SendMessageTimeoutW(peer, c.message, 0, c.lParam, SMTO_NORMAL,
                                                                  automation::kDefaultTimeout, &answer));
    EXPECT_EQ(crossed, c.error == 0);
    if (c.error) {
      EXPECT_EQ(GetLastError(), c.error);
    }
  }
  WCHAR text[8];
  EXPECT_EQ(GetWindowTextW(peer, text, 8), 7) << "WM_GETTEXT crosses with its text, cut to the buffer";
  EXPECT_EQ(std::u16string(text), u"Peer Wi");
  ClosePeer(peer);
}

}  // namespace
}  // namespace korla::user::testing
