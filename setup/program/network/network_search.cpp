// The frame's network search run: the printers of the chosen model on the
// local networks, each once, link-local ones only when they answer a ping,
// named as they will be installed.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/kernel/text.h"
#include "setup/operations/config_paths.h"
#include "setup/operations/local_network.h"
#include "setup/operations/printer_names.h"
#include "setup/operations/setup_config.h"
#include "setup/program/install/main_manage.h"

namespace {

constexpr std::u16string_view kLinkLocalPrefix = u"169.254";

// Removes every record whose address an earlier record has, keeping the first.
void RemoveDuplicateAddresses(std::vector<setup::FoundPrinterRecord>& list, bool report) {
  for (std::size_t i = 1; i < list.size();) {
    const std::u16string_view address = list[i].szAddress;
    const bool repeated = std::any_of(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(i), [&](const setup::FoundPrinterRecord& earlier) {
      if (report) {
        WCHAR pair[600];
        wsprintfW(pair, u"%s %s", earlier.szAddress, list[i].szAddress);
        OutputDebugStringW(pair);
      }
      return address == std::u16string_view(earlier.szAddress);
    });
    if (repeated)
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    else
      ++i;
  }
}

// An address text up to its second dot.
std::u16string_view Prefix(std::u16string_view address) {
  const std::size_t first = address.find(u'.');
  if (first == std::u16string_view::npos) return {};
  const std::size_t second = address.find(u'.', first + 1);
  return second == std::u16string_view::npos ? std::u16string_view{} : address.substr(0, second);
}

bool IsLinkLocal(std::u16string_view address) { return Prefix(address) == kLinkLocalPrefix; }

// This computer's first IPv4 address up to its second dot; empty without one.
std::u16string LocalPrefix() {
  WSADATA data{};
  if (WSAStartup(MAKEWORD(2, 0), &data) != 0) return {};
  std::u16string address;
  char name[128] = {};
  if (gethostname(name, sizeof name) == 0) {
    const hostent* host = gethostbyname(name);
    if (host && host->h_addr_list && host->h_addr_list[0]) {
      in_addr first{};
      std::memcpy(&first, host->h_addr_list[0], sizeof first);
      WCHAR wide[64] = {};
      MultiByteToWideChar(CP_ACP, 0, inet_ntoa(first), -1, wide, static_cast<int>(std::size(wide)));
      address = wide;
    }
  }
  WSACleanup();
  return std::u16string(Prefix(address));
}

bool Answers(const setup::FoundPrinterRecord& record) {
  WSADATA data{};
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return false;
  const bool answered = setup::PingAddress(record.szAddress, &data) == 1;
  WSACleanup();
  return answered;
}

// Removes the records that must answer a ping and do not.
void RemoveSilent(std::vector<setup::FoundPrinterRecord>& list, bool everyRecord, bool report) {
  std::erase_if(list, [&](const setup::FoundPrinterRecord& record) {
    if (!everyRecord && !IsLinkLocal(record.szAddress)) return false;
    const bool answered = Answers(record);
    if (report) OutputDebugStringW(answered ? u"ping sucess" : u"ping error");
    return !answered;
  });
}

}  // namespace

void CDlg_MainManage::SearchNetworkPrinters() {
  m_foundPrinters.clear();
  WCHAR netType[260] = {};
  GetConfigText(setup::paths::kNetType, netType);
  setup::SearchPrintersIPv4(&m_foundPrinters, m_szModel, netType);
  RemoveDuplicateAddresses(m_foundPrinters, false);

  const bool localLinkLocal = LocalPrefix() == kLinkLocalPrefix;
  if (!setup::IsIpv6OnlyAdapter() && !localLinkLocal) RemoveSilent(m_foundPrinters, false, false);
  if (localLinkLocal) RemoveSilent(m_foundPrinters, true, true);

  if (m_foundPrinters.empty() && std::u16string_view(netType) != std::u16string_view(u"1")) {
    setup::SearchPrintersIPv6(&m_foundPrinters, m_szModel);
    RemoveDuplicateAddresses(m_foundPrinters, true);
  }

  int number = 0;
  for (setup::FoundPrinterRecord& record : m_foundPrinters) {
    const std::u16string name = setup::MakeUniquePrinterName(record.szModel, &number);
    korla::text::CopyTruncated(name, record.szModel, std::size(record.szModel));
    ++number;
  }
}
