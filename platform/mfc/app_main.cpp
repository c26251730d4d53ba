#include "platform/mfc/app_main.h"

#include <string>

#include "platform/kernel/module.h"
#include "platform/kernel/text.h"
#include "platform/kernel/thread.h"

namespace {

// The program's file name without folder and extension.
std::u16string ProgramTitle() {
  WCHAR path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::u16string name(korla::text::View(path));
  name = name.substr(name.find_last_of(u"\\/") + 1);
  return name.substr(0, name.rfind(u'.'));
}

}  // namespace

int AfxWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int show) {
  CWinApp* app = AfxGetApp();
  if (!app) return -1;
  static const std::u16string title = ProgramTitle();
  if (!app->m_pszAppName) app->m_pszAppName = title.c_str();
  app->m_hInstance = instance;
  app->m_lpCmdLine = commandLine;
  app->m_nCmdShow = show;
  app->m_nThreadID = GetCurrentThreadId();
  korla::mfc::SetCurrentThread(app);
  const int code = app->InitInstance() ? app->Run() : app->ExitInstance();
  korla::mfc::SetCurrentThread(nullptr);
  return code;
}
