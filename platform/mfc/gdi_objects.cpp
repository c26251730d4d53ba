#include "platform/mfc/gdi_objects.h"

#include "platform/mfc/dc.h"
#include "platform/mfc/module_state.h"
#include "platform/mfc/temporary_wrappers.h"
#include "platform/resources/resources.h"

using korla::mfc::TemporaryWrapper;

IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)

CGdiObject::~CGdiObject() { DeleteObject(); }

CGdiObject* CGdiObject::FromHandle(HGDIOBJ handle) { return TemporaryWrapper<CGdiObject>(handle); }

BOOL CGdiObject::Attach(HGDIOBJ handle) {
  if (!handle) return FALSE;
  DeleteObject();
  m_hObject = handle;
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ handle = m_hObject;
  m_hObject = nullptr;
  return handle;
}

BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  return ::DeleteObject(Detach());
}

CPen* CPen::FromHandle(HPEN handle) { return TemporaryWrapper<CPen>(handle); }

CBrush* CBrush::FromHandle(HBRUSH handle) { return TemporaryWrapper<CBrush>(handle); }

BOOL CBrush::CreatePatternBrush(CBitmap* bitmap) { return Attach(::CreatePatternBrush(*bitmap)); }

CFont* CFont::FromHandle(HFONT handle) { return TemporaryWrapper<CFont>(handle); }

CBitmap* CBitmap::FromHandle(HBITMAP handle) { return TemporaryWrapper<CBitmap>(handle); }

BOOL CBitmap::LoadBitmap(UINT id) { return LoadBitmap(MAKEINTRESOURCEW(id)); }

BOOL CBitmap::LoadBitmap(LPCWSTR name) { return Attach(LoadBitmapW(AfxGetResourceHandle(), name)); }

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
  return Attach(::CreateCompatibleBitmap(dc->m_hDC, width, height));
}
