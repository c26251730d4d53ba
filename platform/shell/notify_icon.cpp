#include "platform/shell/notify_icon.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <optional>
#include <sstream>

#include "platform/gdi/dc.h"
#include "platform/gdi/icons.h"
#include "platform/kernel/bounded_file.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"
#include "platform/user/automation.h"
#include "platform/user/message.h"
#include "platform/user/metrics.h"
#include "platform/user/mouse.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"

namespace korla::shell {
namespace {

// One line per icon: window, id, callback message, has icon, hidden, the
// picture's width and height and its pixels in hexadecimal ("-" for none),
// tip (UTF-8).
std::filesystem::path TrayFile() { return machine::RuntimeDir() / "shell" / "tray"; }

class TrayLock {
 public:
  TrayLock() {
    std::error_code ignored;
    std::filesystem::create_directories(TrayFile().parent_path(), ignored);
    fd_ = ::open((TrayFile().string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~TrayLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  TrayLock(const TrayLock&) = delete;
  TrayLock& operator=(const TrayLock&) = delete;

 private:
  int fd_ = -1;
};

// The largest picture a tray icon keeps a side of.
constexpr LONG kMaxIconSide = 256;
// The icons a tray holds at most, and so the size of its file: a line's
// numbers, pixels and tip (128 UTF-16 units, up to three bytes each in UTF-8).
constexpr std::size_t kMaxIcons = 256;
constexpr std::size_t kMaxLineBytes = 128 + std::size_t{kMaxIconSide} * kMaxIconSide * 8 + 128 * 3;
constexpr std::size_t kMaxTrayBytes = kMaxIcons * kMaxLineBytes;

// The tray lies at the right end of the taskbar, at the foot of the screen:
// a row of square cells within a margin, the first icon's at the right.
constexpr LONG kCell = 20;
constexpr LONG kMargin = 2;

// One line of the tray file; nothing for a line that is damaged (fields
// missing or unreadable, pixels that do not fill the picture).
std::optional<TrayIcon> ParseLine(const std::string& line) {
  std::istringstream fields(line);
  std::uintptr_t window = 0;
  TrayIcon icon;
  int hasIcon = 0, hidden = 0;
  std::string pixels;
  if (!(fields >> window >> icon.id >> icon.callbackMessage >> hasIcon >> hidden >> icon.picture.width >> icon.picture.height >> pixels))
    return std::nullopt;
  const LONG width = icon.picture.width, height = icon.picture.height;
  if (width < 0 || height < 0 || width > kMaxIconSide || height > kMaxIconSide) return std::nullopt;
  if (pixels != "-") {
    if (pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 8) return std::nullopt;
    for (std::size_t i = 0; i < pixels.size(); i += 8) {
      DWORD pixel = 0;
      const auto [end, error] = std::from_chars(pixels.data() + i, pixels.data() + i + 8, pixel, 16);
      if (error != std::errc() || end != pixels.data() + i + 8) return std::nullopt;
      icon.picture.argb.push_back(pixel);
    }
  }
  std::string tip;
  std::getline(fields >> std::ws, tip);
  icon.window = reinterpret_cast<HWND>(window);
  icon.hasIcon = hasIcon;
  icon.hidden = hidden;
  icon.tip = text::Utf8ToUtf16(tip);
  return icon;
}

std::vector<TrayIcon> Read() {
  std::vector<TrayIcon> icons;
  std::istringstream in(kernel::ReadBoundedFile(TrayFile(), kMaxTrayBytes).value_or(""));
  std::string line;
  while (icons.size() < kMaxIcons && std::getline(in, line))
    if (auto icon = ParseLine(line)) icons.push_back(std::move(*icon));
  return icons;
}

void Write(const std::vector<TrayIcon>& icons) {
  std::ofstream out(TrayFile(), std::ios::trunc);
  for (const auto& icon : icons) {
    out << reinterpret_cast<std::uintptr_t>(icon.window) << ' ' << icon.id << ' ' << icon.callbackMessage << ' ' << icon.hasIcon << ' '
        << icon.hidden << ' ' << icon.picture.width << ' ' << icon.picture.height << ' ';
    if (icon.picture.argb.empty()) out << '-';
    out << std::hex << std::setfill('0');
    for (DWORD pixel : icon.picture.argb) out << std::setw(8) << pixel;
    out << std::dec << ' ' << text::Utf16ToUtf8(icon.tip) << '\n';
  }
}

// The icons a person sees in the tray, in their places.
std::vector<TrayIcon> ShownIcons() {
  auto icons = TrayIcons();
  icons.erase(std::remove_if(icons.begin(), icons.end(), [](const TrayIcon& icon) { return icon.hidden; }), icons.end());
  return icons;
}

// The tray's copy of an icon as a picture to draw; nothing for no icon.
std::optional<gdi::IconImage> ImageOf(const gdi::IconPixels& pixels) {
  if (pixels.argb.empty()) return std::nullopt;
  auto color = gdi::Surface::Make(pixels.width, pixels.height, 32, true);
  if (!color) return std::nullopt;
  for (LONG y = 0; y < pixels.height; ++y)
    std::memcpy(color->Row(y), pixels.argb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(pixels.width),
                static_cast<std::size_t>(pixels.width) * sizeof(DWORD));
  return gdi::IconImageFromAlpha(std::move(color));
}

void Apply(TrayIcon& icon, const NOTIFYICONDATAW& data) {
  if (data.uFlags & NIF_MESSAGE) icon.callbackMessage = data.uCallbackMessage;
  if (data.uFlags & NIF_ICON) {
    icon.hasIcon = data.hIcon != nullptr;
    icon.picture = gdi::PixelsOfIcon(data.hIcon).value_or(gdi::IconPixels{});
  }
  if (data.uFlags & NIF_TIP) {
    std::u16string tip(data.szTip, std::find(data.szTip, data.szTip + 128, u'\0'));
    std::replace(tip.begin(), tip.end(), u'\n', u' ');  // one line per icon in the tray file
    icon.tip = tip;
  }
  if ((data.uFlags & NIF_STATE) && (data.dwStateMask & NIS_HIDDEN)) icon.hidden = data.dwState & NIS_HIDDEN;
}

}  // namespace

std::vector<TrayIcon> TrayIcons() {
  std::vector<TrayIcon> icons;
  {
    TrayLock lock;
    icons = Read();
  }
  icons.erase(std::remove_if(icons.begin(), icons.end(), [](const TrayIcon& icon) { return !IsWindow(icon.window); }),
              icons.end());
  return icons;
}

void RestartTaskbar() {
  {
    TrayLock lock;
    Write({});
  }
  PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(u"TaskbarCreated"), 0, 0);
}

std::shared_ptr<gdi::Surface> PictureOfTray() {
  const auto icons = ShownIcons();
  const auto width = static_cast<LONG>(2 * kMargin + kCell * static_cast<LONG>(icons.size())), height = 2 * kMargin + kCell;
  auto picture = gdi::Surface::Make(width, height, 32, true);
  HDC dc = picture ? gdi::CreateSurfaceDC(picture) : nullptr;
  if (!dc) return nullptr;
  RECT area{0, 0, width, height};
  FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &area, BDR_SUNKENOUTER, BF_RECT);
  constexpr LONG kInset = (kCell - gdi::kSmallIconSize) / 2;
  for (std::size_t place = 0; place < icons.size(); ++place)
    if (auto image = ImageOf(icons[place].picture))
      gdi::DrawIconImage(dc, width - kMargin - kCell * static_cast<LONG>(place + 1) + kInset, kMargin + kInset, gdi::kSmallIconSize,
                         gdi::kSmallIconSize, *image, DI_NORMAL, nullptr);
  DeleteDC(dc);
  return picture;
}

bool ClickTrayIcon(HWND window, UINT id, TrayClick click) {
  auto icons = ShownIcons();
  auto icon = std::find_if(icons.begin(), icons.end(), [&](const TrayIcon& i) { return i.window == window && i.id == id; });
  if (icon == icons.end() || !icon->callbackMessage) return false;
  // In the middle of the icon's cell, as the tray's picture shows it.
  const auto place = static_cast<LONG>(icon - icons.begin());
  SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - kMargin - kCell * place - kCell / 2, GetSystemMetrics(SM_CYSCREEN) - kMargin - kCell / 2);
  std::vector<UINT> steps{WM_MOUSEMOVE};
  switch (click) {
    case TrayClick::kLeft: steps.insert(steps.end(), {WM_LBUTTONDOWN, WM_LBUTTONUP}); break;
    case TrayClick::kRight: steps.insert(steps.end(), {WM_RBUTTONDOWN, WM_RBUTTONUP}); break;
    case TrayClick::kDouble: steps.insert(steps.end(), {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}); break;
  }
  for (UINT step : steps)
    if (!PostMessageW(window, icon->callbackMessage, id, step)) return false;
  return automation::Settle(window);
}

}  // namespace korla::shell

BOOL WINAPI Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data) {
  using namespace korla::shell;
  if (!data || data->cbSize < offsetof(NOTIFYICONDATAW, dwState) || !IsWindow(data->hWnd)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  TrayLock lock;
  auto icons = Read();
  auto it = std::find_if(icons.begin(), icons.end(),
                         [&](const TrayIcon& icon) { return icon.window == data->hWnd && icon.id == data->uID; });
  switch (message) {
    case NIM_ADD:
      if (it != icons.end() || icons.size() >= kMaxIcons) return FALSE;
      icons.emplace_back();
      icons.back().window = data->hWnd;
      icons.back().id = data->uID;
      Apply(icons.back(), *data);
      break;
    case NIM_MODIFY:
      if (it == icons.end()) return FALSE;
      Apply(*it, *data);
      break;
    case NIM_DELETE:
      if (it == icons.end()) return FALSE;
      icons.erase(it);
      break;
    case NIM_SETFOCUS:
    case NIM_SETVERSION:
      return it != icons.end();
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
  Write(icons);
  return TRUE;
}
