// What the installer's and the uninstaller's main frames share: a modal
// dialog without controls that loads the configuration, holds the run's
// models, language and its language and picture modules, filters keys, shows
// one page at a time in its client area and asks with message boxes
// captioned with string 156.
#pragma once

#include "platform/mfc/mfc.h"
#include "setup/program/shared/model_list.h"

inline constexpr UINT IDI_SETUP = 128;

class CSetupFrame : public CDialog {
 public:
  // Loads the configuration (a missing one ends the process), its heading
  // line and multifunction type.
  CSetupFrame(UINT templateId, CWnd* parent);
  ~CSetupFrame() override;

  BOOL PreTranslateMessage(MSG* message) override;

  // Sizes the page to its own client area, shows and focuses it.
  virtual void ShowChildPage(CDialog* page);

  // A message box owned by `owner` (the frame when null), captioned with
  // string 156, right to left for Arabic.
  int ShowMessage(LPCWSTR text, UINT type, bool readingFlags = true, HWND owner = nullptr);
  int ShowStringMessage(UINT textId, UINT type, bool readingFlags = true, HWND owner = nullptr);

  HICON m_hIcon = nullptr;
  ModelList m_models;
  WCHAR m_szLanguage[256] = {};
  HMODULE m_hLangDll = nullptr;
  HMODULE m_hPictureDll = nullptr;
  int m_bUsePictureDll = 0;

 protected:
  // Loads Tilvex64.dll beside the program when the run's language takes its
  // pictures from it; 0 when it should and does not load.
  int LoadPictureDll();
  // Frees the language module (the program is the resource module again)
  // and the picture module.
  void FreeLanguageModules();
  void EnableCloseCommand(bool enable);
  // Creates a page on first use as a modeless child of the frame, which is
  // the page's Frame.
  template <typename Page>
  Page* CreatePage(Page*& page) {
    if (!page) {
      page = new Page(static_cast<typename Page::Frame*>(this));
      page->Create(page->m_lpszTemplateName, this);
    }
    return page;
  }
  void OnPaint();
  HCURSOR OnQueryDragIcon();
  DECLARE_MESSAGE_MAP()
};
