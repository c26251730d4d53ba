/*
 * Parses command frames out of bytes written in arbitrary pieces and queues timed replies. Write
 * appends to an input buffer, drops what lies before the next exit-plus-enter prefix and calls
 * TakeFrame until more bytes are needed. TakeFrame checks the header magic and the trailing exit,
 * Run applies the command to the shared printer state, and Answer shapes a reply by that state's
 * reply settings. Read hands out queued reply bytes in order once their ready time has passed.
 */
#include "tools/virtual-usb-printer/acl_printer.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

namespace korla::tools {
namespace {

constexpr std::string_view kExit = "\x1b%-12345X";
constexpr std::string_view kEnter = "@PJL ENTER LANGUAGE=ACL\r\n";
constexpr std::size_t kHeaderSize = 16;

// Every command but SetWifi has no payload, so such a frame is 9 + 25 + 16 + 9 = 59 bytes; a
// SetWifi frame is 267.
std::size_t PayloadSize(unsigned char command) { return command == AclPrinter::kSetWifi ? AclPrinter::kWifiPayloadSize : 0; }

// A NUL-terminated text inside a fixed field.
std::string Field(std::string_view payload, std::size_t offset, std::size_t size) {
  const std::string_view field = payload.substr(offset, size);
  return std::string(field.substr(0, field.find('\0')));
}

void PutText(std::string& block, std::size_t offset, std::size_t size, const std::string& text) {
  // Copies at most size - 1 bytes, so in a zero-filled block the text keeps a terminating NUL.
  std::memcpy(block.data() + offset, text.data(), std::min(text.size(), size - 1));
}

}  // namespace

void AclPrinter::Write(std::string_view bytes, std::uint64_t nowMs) {
  input_.append(bytes);
  while (!input_.empty()) {
    const std::string prefix = std::string(kExit) + std::string(kEnter);
    const std::size_t start = input_.find(prefix);
    if (start == std::string::npos) {
      // Keep only what may still become the start of a frame.
      const std::size_t escape = input_.rfind('\x1b');
      // The prefix is 34 bytes; an ESC with fewer bytes after it may start a prefix split between
      // writes, so input is kept from it, otherwise nothing can match and all is dropped.
      if (escape == std::string::npos || input_.size() - escape >= prefix.size()) input_.clear();
      else input_.erase(0, escape);
      return;
    }
    input_.erase(0, start);
    if (!TakeFrame(nowMs)) return;
  }
}

bool AclPrinter::TakeFrame(std::uint64_t nowMs) {
  const std::size_t headerAt = kExit.size() + kEnter.size();
  // The command byte decides the frame's length, so the whole header must be in before anything
  // else is checked.
  if (input_.size() < headerAt + kHeaderSize) return false;
  const auto* header = reinterpret_cast<const unsigned char*>(input_.data() + headerAt);
  const unsigned char command = header[3];
  const std::size_t payload = PayloadSize(command);
  const std::size_t total = headerAt + kHeaderSize + payload + kExit.size();
  if (header[0] != 0x00 || header[1] != 0xAC || header[2] != 0xFF) {
    input_.erase(0, 1);  // not a frame: look for the next one
    return true;
  }
  if (input_.size() < total) return false;
  // A wrong trailing exit also drops one byte; Write's loop then finds the next prefix.
  if (std::string_view(input_).substr(total - kExit.size(), kExit.size()) != kExit) {
    input_.erase(0, 1);
    return true;
  }
  // The parameter is header bytes 4 and 5, big-endian: 01 2C gives 300.
  Run(command, (header[4] << 8) | header[5], std::string_view(input_).substr(headerAt + kHeaderSize, payload), nowMs);
  input_.erase(0, total);
  return true;
}

void AclPrinter::Run(unsigned char command, unsigned parameter, std::string_view payload, std::uint64_t nowMs) {
  switch (command) {
    case kSetSleepTime:
      // A set changes the state only when the configured reply status is 1, but is answered either
      // way.
      if (state_.replyStatus == 1) state_.sleepTime = static_cast<int>(parameter);
      Answer(command, 0, nowMs);
      break;
    case kGetSleepTime:
      Answer(command, static_cast<unsigned>(state_.sleepTime), nowMs);
      break;
    case kSetWifi:
      if (state_.replyStatus == 1) {
        state_.ssid = Field(payload, 0, 33);
        state_.securityType = static_cast<unsigned char>(payload[33]);
        // SSID from bytes 0-32 and security type at 33; type 1 reads the key from bytes 100-126,
        // any other type from 34-98.
        state_.key = state_.securityType == 1 ? Field(payload, 100, 27) : Field(payload, 34, 65);
      }
      Answer(command, 0, nowMs);
      break;
    case kPrintWifiPage:
      ++state_.wifiPages;  // no reply
      break;
    case kGetAddress: {
      std::string block(kAddressReplySize, '\0');
      PutText(block, 0, 48, state_.address);
      PutText(block, 48, 48, state_.address2);
      Answer(command, 0, nowMs, block);
      break;
    }
    default:
      Answer(command, 0, nowMs);
      break;
  }
}

void AclPrinter::Answer(unsigned char command, unsigned value, std::uint64_t nowMs, std::string_view extra) {
  if (state_.replyNever) return;
  const auto echoed = state_.replyCommand >= 0 ? static_cast<unsigned char>(state_.replyCommand) : command;
  std::string reply(kHeaderSize, '\0');
  const unsigned status = static_cast<unsigned>(state_.replyStatus);
  const unsigned char head[8] = {0x00, 0xAC, 0xFF, echoed, static_cast<unsigned char>(status >> 8), static_cast<unsigned char>(status),
                                 static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
  std::memcpy(reply.data(), head, sizeof head);
  // The clamped replyLength cuts the header: with 6, the magic, command and status go out but not
  // the value, and extra follows directly.
  reply.resize(static_cast<std::size_t>(std::clamp(state_.replyLength, 0, static_cast<int>(kHeaderSize))));
  reply.append(extra);
  replies_.push_back({nowMs + static_cast<std::uint64_t>(std::max(state_.replyDelay, 0)), std::move(reply)});
}

std::string AclPrinter::Read(std::size_t max, std::uint64_t nowMs) {
  std::string out;
  // Replies leave strictly in order: one not yet ready holds back those behind it, and a reply
  // taken in part keeps its rest at the front.
  while (!replies_.empty() && replies_.front().readyAtMs <= nowMs && out.size() < max) {
    std::string& bytes = replies_.front().bytes;
    const std::size_t take = std::min(max - out.size(), bytes.size());
    out.append(bytes, 0, take);
    bytes.erase(0, take);
    if (bytes.empty()) replies_.pop_front();
  }
  return out;
}

std::optional<std::uint64_t> AclPrinter::NextReplyAt() const {
  if (replies_.empty()) return std::nullopt;
  return replies_.front().readyAtMs;
}

// Request 1 answers the printer's network block: its address text at 0 and
// its IPv4 address at bytes 152-155. Other requests stall.
bool AclPrinter::Vendor(unsigned request, unsigned, std::string* reply) const {
  if (request != 1) return false;
  std::string block(kVendorAddressSize, '\0');
  PutText(block, 0, 48, state_.address);
  in_addr ipv4{};
  // The IPv4 bytes are set only when the address text parses as dotted IPv4; otherwise they stay
  // zero.
  if (inet_pton(AF_INET, state_.address.c_str(), &ipv4) == 1) std::memcpy(block.data() + 152, &ipv4, 4);
  *reply = block;
  return true;
}

}  // namespace korla::tools
