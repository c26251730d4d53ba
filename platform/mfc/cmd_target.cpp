#include "platform/mfc/cmd_target.h"

#include "platform/user/user_types.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr, nullptr}};
  static const AFX_MSGMAP map = {nullptr, entries};
  return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

namespace {

bool Matches(const AFX_MSGMAP_ENTRY& entry, UINT message, UINT code, UINT id) {
  if (entry.pnRegistered) return *entry.pnRegistered != 0 && *entry.pnRegistered == message;
  if (entry.nMessage != message) return false;
  const UINT base = message >= WM_REFLECT_BASE ? message - WM_REFLECT_BASE : message;
  if (base == WM_COMMAND || base == WM_NOTIFY) {
    if (entry.nCode != code) return false;
    return message >= WM_REFLECT_BASE || (id >= entry.nID && id <= entry.nLastID);
  }
  return true;
}

}  // namespace

BOOL CCmdTarget::DispatchToMap(UINT message, UINT code, UINT id, AFX_MSGMAP_CALL& call) {
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->handler; ++entry) {
      if (Matches(*entry, message, code, id)) {
        entry->handler(this, call);
        return TRUE;
      }
    }
  }
  return FALSE;
}

BOOL CCmdTarget::OnCmdMsg(UINT id, int code, AFX_MSGMAP_CALL& call) {
  return DispatchToMap(WM_COMMAND, static_cast<UINT>(code), id, call);
}
