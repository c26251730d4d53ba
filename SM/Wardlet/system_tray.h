// The monitor's icon in the taskbar's notification area: an invisible window
// takes the icon's mouse messages, shows the tray menu on a right click,
// turns a double click into the menu's default command, and adds the icon
// when the shell announces a new taskbar or the work area changes.
#pragma once

#include <memory>
#include <type_traits>

#include "platform/mfc/mfc.h"

namespace korla::wardlet {

inline constexpr UINT kTrayIconId = 129;
inline constexpr UINT kTrayMenu = 129;
// The tray icon: normal, and after a status that needs attention.
inline constexpr UINT kNormalTrayIcon = 130;
inline constexpr UINT kAlertTrayIcon = 155;

class CSystemTray : public CWnd {
 public:
  CSystemTray();
  ~CSystemTray() override;

  // Makes the tray window and the icon's data; shows nothing yet. FALSE when
  // the system has no notification area.
  BOOL Create(LPCWSTR tip, UINT iconId);
  // Shows another icon; the shell's result, 0 when the icon can't be loaded.
  BOOL SetTrayIcon(UINT iconId);
  BOOL RemoveTrayIcon();
  // The callback message of the icon: 1 when handled.
  LRESULT OnTrayIconEvent(UINT id, UINT mouseMessage);

  // Hide the monitor window into the tray and bring it back, with the
  // system's caption animation when minimising animates.
  static void HideToTray(CWnd* window);
  static void RestoreFromTray(CWnd* window);
  // Where the notification area is, without its clock.
  static void GetTrayArea(RECT& rect);

  // Whether the icon is in the notification area now.
  bool shown() const { return iconShown_; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnTaskbarRestart(WPARAM, LPARAM);
  void OnSettingChange(UINT flags, LPCWSTR section);
  DECLARE_MESSAGE_MAP()

 private:
  void AddIcon();

  struct IconDestroyer {
    void operator()(HICON icon) const { DestroyIcon(icon); }
  };

  NOTIFYICONDATAW data_{};
  // The icon SetTrayIcon loaded last, which data_ shows; none while it shows
  // the application's icon from Create.
  std::unique_ptr<std::remove_pointer_t<HICON>, IconDestroyer> loadedIcon_;
  bool enabled_ = false;
  bool removed_ = true;
  bool hidden_ = true;
  bool addPending_ = false;
  bool iconShown_ = false;
  UINT savedFlags_ = 0;
  CMenu menu_;
};

}  // namespace korla::wardlet
