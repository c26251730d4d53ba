// CCmdTarget: the base of every class that receives messages and commands.
#pragma once

#include "platform/mfc/object.h"

class KORLA_EXPORT CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)
};
