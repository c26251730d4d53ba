#include "platform/shell/admin.h"

#include "platform/kernel/security.h"

WINAPI_EXPORT BOOL WINAPI IsUserAnAdmin() { return korla::kernel::IsElevatedAdministrator() ? TRUE : FALSE; }
