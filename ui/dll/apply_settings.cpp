#include "ui/dll/apply_settings.h"

#include "platform/user/compstui.h"
#include "ui/devmode/devmode_merge.h"
#include "ui/dll/page_states.h"
#include "ui/pages/main_page.h"
#include "ui/pages/main_page_state.h"

namespace korla::ui {

LONG ApplySheetSettings(HWND page, DriverUIData* data) {
  if (!data) return 0;
  if (MainPageState* main = GetMainPageState()) {
    main->Snapshot.ComparePage = data->CurrentPage;
    if (CompareSettings(&main->Snapshot, data->CurrentPage, data) == kChangedHere) {
      MarkSettingsUntitled(*main, data);
      TakeSnapshot(main->Snapshot.Snapshot.get(), data);
    }
  }
  DEVMODEW& pub = data->Record.Public;
  if (pub.dmDuplex == 5) {
    data->Record.Private.Duplex = 5;
    pub.dmDuplex = DMDUP_SIMPLEX;
  }
  data->Applied = 1;
  if (page) {
    SetLastError(0);
    if (!SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR) && GetLastError() != 0) return 1;
    SendMessageW(GetParent(page), PSM_UNCHANGED, reinterpret_cast<WPARAM>(page), 0);
  }
  if (data->DeviceSheet) return 1;
  const DOCUMENTPROPERTYHEADER* header = data->Header;
  if (header && (header->fMode & (DM_UPDATE | DM_COPY)) && header->pdmOut)
    WriteOutputDevmode(&data->Record, header->pdmIn, header->pdmOut);
  if (auto callback = reinterpret_cast<PFNCOMPROPSHEET>(data->ComPropSheetCallback))
    callback(data->ComPropSheet, CPSFUNC_SET_RESULT, 0, CPSUI_OK);
  return 1;
}

}  // namespace korla::ui
