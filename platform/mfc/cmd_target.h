// CCmdTarget: the base of every class that receives messages and commands
// through a message map.
#pragma once

#include "platform/mfc/message_map.h"
#include "platform/mfc/object.h"

class KORLA_EXPORT CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)
 public:
  // Runs the handler of the first entry for this message in the maps of the
  // object's class and its bases; FALSE when none has one. `code` and `id`
  // select among command, notify and reflected entries.
  BOOL DispatchToMap(UINT message, UINT code, UINT id, AFX_MSGMAP_CALL& call);
  // A command (WM_COMMAND with this notification code) for this object.
  virtual BOOL OnCmdMsg(UINT id, int code, AFX_MSGMAP_CALL& call);

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;
};
