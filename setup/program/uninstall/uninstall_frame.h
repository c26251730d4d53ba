// CDlg_UnistallMainManage: the uninstaller's main frame (template 141), which
// holds what its three pages share (the list, progress and finished pages),
// shows one of them at a time and, after everything was removed, removes its
// own folder and has a batch file delete its program once it has ended.
#pragma once

#include "setup/program/uninstall/uninstaller_frame.h"

inline constexpr UINT IDD_UNINSTALL_MAIN_MANAGE = 141;

enum UninstallState : int {
  STATE_UNINSTALL_LIST = 0,
  STATE_UNINSTALL_RUNNING = 1,
  STATE_UNINSTALL_FINISHED = 2,
};

class CDlg_Unistall;
class CDlg_UinstallDoing;
class Cdlg_UnistallComplete;

class CDlg_UnistallMainManage : public CUninstallerFrame {
 public:
  // Loads the configuration (a missing one ends the process), the models
  // and the language and picture modules.
  explicit CDlg_UnistallMainManage(CWnd* parent);
  ~CDlg_UnistallMainManage() override;

  BOOL OnInitDialog() override;

  // Each switch takes the frame to the state of the page it shows.
  void ShowListPage() override;
  void ShowProgressPage() override;
  void ShowFinishedPage() override;
  void RemoveUninstallerFolder() override;
  // Writes %TEMP%\DelSelf.bat, which deletes the program once it has ended
  // and then itself, and starts it hidden; nothing when a path would not
  // survive the ANSI code page.
  void WriteSelfDeleteBatch();

  int m_nState = STATE_UNINSTALL_LIST;
  Cdlg_UnistallComplete* m_pFinishedPage = nullptr;
  CDlg_UinstallDoing* m_pProgressPage = nullptr;
  CDlg_Unistall* m_pListPage = nullptr;

 protected:
  void OnClose();
  DECLARE_MESSAGE_MAP()

 private:
  void LoadUninstallModels();
  void LoadUninstallLanguageDll();
  bool CheckUninstallRights();
};
