#include "ui/settings/favorite_record.h"

#include "ui/devmode/devmode_init.h"

namespace korla::ui {

bool TakeFavoriteRecord(const StoredSettings& stored, DriverDevmode* record) {
  if (stored.Public.dmSize != sizeof(DEVMODEW) || stored.Public.dmDriverExtra != kPrivateDevmodeSize ||
      stored.Private.Signature != kPrivateSignature)
    return false;
  DriverDevmode taken{stored.Public, stored.Private};
  taken.Public.dmDeviceName[CCHDEVICENAME - 1] = 0;
  taken.Public.dmFormName[CCHFORMNAME - 1] = 0;
  ValidatePrivateDevmode(&taken.Private);
  *record = taken;
  return true;
}

}  // namespace korla::ui
