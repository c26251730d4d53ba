#include "ui/devmode/devmode_init.h"

#include <string>

#include "platform/win32.h"
#include "ui/devmode/devmode_defaults.h"
#include "ui/devmode/devmode_repair.h"
#include "ui/devmode/fixed_text.h"
#include "ui/devmode/no_watermark.h"
#include "ui/lang/language_select.h"

namespace {

using korla::ui::FieldText;

constexpr UINT kDefaultFavoriteNameId = 202;

std::u16string DefaultFavoriteName(HMODULE language) {
  WCHAR text[256] = {};
  if (!language || LoadStringW(language, kDefaultFavoriteNameId, text, 256) <= 0) return {};
  return std::u16string(FieldText(text));
}

}  // namespace

bool UsesA4Paper() {
  WCHAR text[16] = {};
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, text, 16) == 0) return false;
  int code = 0;
  for (const WCHAR* c = text; *c >= u'0' && *c <= u'9' && code < 100000; ++c) code = code * 10 + (*c - u'0');
  return !(code == 1 || code == 2 || (code >= 50 && code <= 59) || (code >= 500 && code <= 599));
}

HRESULT InitPublicDevmode(DEVMODEW* devmode, LPCWSTR deviceName) {
  if (!devmode) return E_FAIL;
  korla::ui::FillPublicDefaults(*devmode, deviceName, UsesA4Paper());
  return S_OK;
}

HRESULT InitPrivateDevmode(PrivateDevmode* priv) {
  if (!priv) return E_PENDING;
  korla::ui::LanguageModule language;
  korla::ui::FillPrivateDefaults(*priv, DefaultFavoriteName(language.handle()), korla::ui::LocalizedNoWatermark(language.handle()));
  return S_OK;
}

INT InitDriverDevmode(DriverDevmode* record, LPCWSTR deviceName) {
  if (!record || FAILED(InitPublicDevmode(&record->Public, deviceName))) return 0;
  if (record->Public.dmDriverExtra != kPrivateDevmodeSize) return 0;
  return SUCCEEDED(InitPrivateDevmode(&record->Private)) ? 1 : 0;
}

HRESULT ValidatePrivateDevmode(PrivateDevmode* priv) {
  if (!priv) return E_PENDING;
  korla::ui::RepairPrivateDevmode(*priv, [] {
    korla::ui::LanguageModule language;
    return DefaultFavoriteName(language.handle());
  });
  return S_OK;
}
