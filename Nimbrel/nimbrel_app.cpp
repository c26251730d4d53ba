// The DLL's application: at load it chooses and loads the language module,
// makes it the resource handle and starts the sockets layer.
#include "Nimbrel/language.h"
#include "Nimbrel/ui_text.h"

namespace nimbrel {

namespace {

class CNimbrelApp : public CWinApp {
 public:
  // The title of the DLL's own message boxes: the module's name.
  CNimbrelApp() : CWinApp(u"Nimbrel") {}

  BOOL InitInstance() override {
    const LanguageChoice choice = SelectLanguageDll();
    languageDll_ = LoadLibraryW(SystemModulePath(choice.dll).c_str());
    if (!languageDll_) return FALSE;
    SetLanguageModule(languageDll_, choice.rightToLeft);
    AfxSetResourceHandle(languageDll_);
    CWinApp::InitInstance();
    WSADATA data;
    if (!AfxSocketInit(&data)) {
      RtlMessageBox(nullptr, LoadUiString(IDS_SOCKETS_FAILED), nullptr, MB_OK);
      return FALSE;
    }
    return TRUE;
  }

  int ExitInstance() override {
    if (languageDll_) FreeLibrary(languageDll_);
    languageDll_ = nullptr;
    SetLanguageModule(nullptr, RightToLeft());
    return CWinApp::ExitInstance();
  }

 private:
  HMODULE languageDll_ = nullptr;
};

CNimbrelApp theApp;

}  // namespace

}  // namespace nimbrel
