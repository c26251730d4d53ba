#include "ui/dll/property_sheets.h"

#include <array>
#include <atomic>
#include <vector>

#include "ui/dll/apply_settings.h"
#include "ui/dll/language_dll.h"
#include "ui/dll/page_states.h"
#include "ui/dll/ui_data.h"
#include "ui/pages/device_page.h"
#include "ui/pages/layout_page.h"
#include "ui/pages/main_page.h"
#include "ui/pages/paper_page.h"
#include "ui/pages/watermark_page.h"

namespace korla::ui {
namespace {

constexpr WORD kIconId = 64082;
constexpr int kTitleChars = 257;

// The document sheet's pages in their order. Each thread has its own copy,
// since the titles are loaded into it while its sheet is made.
constexpr std::size_t kDocumentPageCount = 4;
std::array<PropertyPageEntry, kDocumentPageCount> DocumentPages() {
  return {{{111, 106, {}, MainPageDlgProc},
           {693, 216, {}, PaperQualityPageDlgProc},
           {626, 126, {}, LayoutPageDlgProc},
           {645, 224, {}, WatermarkPageDlgProc}}};
}

std::atomic<HANDLE> g_pageContext{INVALID_HANDLE_VALUE};

bool HoldsTemplate(HMODULE module, WORD id) { return FindResourceW(module, MAKEINTRESOURCEW(id), RT_DIALOG) != nullptr; }

PROPSHEETPAGEW PageOf(PropertyPageEntry& entry, HMODULE resources, DriverUIData* data) {
  PROPSHEETPAGEW page{};
  page.dwSize = sizeof page;
  page.dwFlags = PSP_USEICONID | PSP_HASHELP;
  if (LoadStringW(resources, entry.TitleId, entry.Title, kTitleChars) > 0) {
    page.dwFlags |= PSP_USETITLE | PSP_HASHELP;
    page.pszTitle = entry.Title;
  }
  page.hInstance = resources;
  page.pszTemplate = MAKEINTRESOURCEW(entry.TemplateId);
  page.pfnDlgProc = entry.Procedure;
  page.lParam = reinterpret_cast<LPARAM>(data);
  if (HANDLE context = CreatePageActivationContext(); context != INVALID_HANDLE_VALUE) {
    page.hActCtx = context;
    page.dwFlags |= PSP_USEFUSIONCONTEXT;
  }
  return page;
}

// Adds the pages to the sheet in order, the first with the page callback,
// until the host refuses one.
void AddPages(PROPSHEETUI_INFO* info, DriverUIData* data, std::vector<PROPSHEETPAGEW>& pages) {
  pages.front().dwFlags |= PSP_USECALLBACK;
  pages.front().pfnCallback = PageCallback;
  data->ComPropSheet = info->hComPropSheet;
  data->ComPropSheetCallback = reinterpret_cast<void*>(info->pfnComPropSheet);
  for (PROPSHEETPAGEW& page : pages)
    if (!info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW, reinterpret_cast<LPARAM>(&page), 0))
      break;
}

void FillInfoHeader(LPARAM lParam, LPWSTR printerName, HMODULE resources) {
  auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
  header->Flags = PSUIHDRF_PROPTITLE;
  header->pTitle = printerName;
  header->hInst = resources;
  header->IconID = kIconId;
}

DriverUIData* UserDataOf(const PROPSHEETUI_INFO* info) { return reinterpret_cast<DriverUIData*>(info->UserData); }

}  // namespace

HANDLE CreatePageActivationContext() {
  HANDLE context = g_pageContext;
  if (context != INVALID_HANDLE_VALUE) return context;
  HMODULE language = ProcessLanguageDll();
  std::vector<WCHAR> name;
  DWORD length = 0;
  for (DWORD size = MAX_PATH, tries = 0; tries < 10; size *= 2, ++tries) {
    name.assign(size, 0);
    length = GetModuleFileNameW(language, name.data(), size);
    if (length < size) break;
  }
  if (length == 0 || length >= name.size()) return INVALID_HANDLE_VALUE;
  ACTCTXW request{sizeof(ACTCTXW), ACTCTX_FLAG_RESOURCE_NAME_VALID, name.data(), 0, 0, nullptr,
                  MAKEINTRESOURCEW(ISOLATIONAWARE_MANIFEST_RESOURCE_ID), nullptr, nullptr};
  context = CreateActCtxW(&request);
  if (context == INVALID_HANDLE_VALUE) return context;
  HANDLE expected = INVALID_HANDLE_VALUE;
  if (!g_pageContext.compare_exchange_strong(expected, context)) {
    ReleaseActCtx(context);
    return expected;
  }
  return context;
}

void ReleasePageActivationContext() {
  HANDLE context = g_pageContext.exchange(INVALID_HANDLE_VALUE);
  if (context != INVALID_HANDLE_VALUE) ReleaseActCtx(context);
}

UINT CALLBACK PageCallback(HWND, UINT message, LPPROPSHEETPAGEW page) {
  if (message == PSPCB_CREATE) return 1;
  if (message == PSPCB_RELEASE) {
    auto* data = reinterpret_cast<DriverUIData*>(page->lParam);
    if (data && data->Applied) ApplySheetSettings(nullptr, data);
    return 1;
  }
  return 0;
}

LONG RunDocumentPropertySheet(PROPSHEETUI_INFO* info, LPARAM lParam) {
  auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(info->lParamInit);
  if (!header) return -1;
  DriverUIData* data = nullptr;
  if (info->Reason == PROPSHEETUI_REASON_INIT) {
    data = CreateUIData(header->hPrinter, header->pdmIn);
    if (data) data->DeviceSheet = 0;
  } else {
    data = UserDataOf(info);
  }
  if (data) data->NoPermission = (header->fMode & DM_NOPERMISSION) ? 1 : 0;
  HMODULE resources = data && data->LanguageDll ? data->LanguageDll : ProcessLanguageDll();
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
      if (!data || !EnsureProcessLanguageDll()) {
        DestroyUIData(data);
        return -1;
      }
      thread_local std::array<PropertyPageEntry, kDocumentPageCount> entries;
      entries = DocumentPages();
      std::vector<PROPSHEETPAGEW> pages;
      for (PropertyPageEntry& entry : entries)
        if (HoldsTemplate(resources, entry.TemplateId)) pages.push_back(PageOf(entry, resources, data));
      if (pages.empty()) {
        DestroyUIData(data);
        return -1;
      }
      AddPages(info, data, pages);
      data->Header = header;
      info->UserData = reinterpret_cast<ULONG_PTR>(data);
      info->Result = 0;
      return 1;
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER:
      FillInfoHeader(lParam, header->pszPrinterName, resources);
      return 1;
    case PROPSHEETUI_REASON_SET_RESULT:
      ApplySheetSettings(nullptr, data);
      info->Result = static_cast<ULONG_PTR>(reinterpret_cast<const SETRESULT_INFO*>(lParam)->Result);
      return 1;
    case PROPSHEETUI_REASON_DESTROY:
      DestroyPageStates();
      DestroyUIData(data);
      info->UserData = 0;
      return 1;
    default:
      return -1;
  }
}

LONG RunDevicePropertySheet(PROPSHEETUI_INFO* info, LPARAM lParam) {
  auto* header = reinterpret_cast<DEVICEPROPERTYHEADER*>(info->lParamInit);
  if (!header) return -1;
  DriverUIData* data = info->Reason == PROPSHEETUI_REASON_INIT ? CreateUIData(header->hPrinter, nullptr) : UserDataOf(info);
  if (data) data->DeviceSheet = 1;
  HMODULE resources = data && data->LanguageDll ? data->LanguageDll : ProcessLanguageDll();
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
      if (!data || !EnsureProcessLanguageDll() || !HoldsTemplate(resources, kDevicePageTemplate)) {
        DestroyUIData(data);
        return -1;
      }
      thread_local PropertyPageEntry entry;
      entry = {kDevicePageTemplate, kDevicePageTitle, {}, DevicePageDlgProc};
      std::vector<PROPSHEETPAGEW> pages{PageOf(entry, resources, data)};
      AddPages(info, data, pages);
      info->UserData = reinterpret_cast<ULONG_PTR>(data);
      info->Result = 0;
      return 1;
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER:
      FillInfoHeader(lParam, header->pszPrinterName, resources);
      return 1;
    case PROPSHEETUI_REASON_SET_RESULT:
      info->Result = static_cast<ULONG_PTR>(reinterpret_cast<const SETRESULT_INFO*>(lParam)->Result);
      ApplySheetSettings(nullptr, data);
      return 1;
    case PROPSHEETUI_REASON_DESTROY:
      DestroyUIData(data);
      info->UserData = 0;
      return 1;
    default:
      return -1;
  }
}

}  // namespace korla::ui
