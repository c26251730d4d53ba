/*
 * Runs the guidance dialog. At start-up it loads the language module chosen from the product key
 * of the driver named on the command line, fills the title, guidance, button and caption from that
 * module's strings, and marks the window with the property a second start looks for. Each paint
 * stretches the background over the client area, draws frame 1 of the driver's picture set and
 * restarts a one-second timer. Each tick then puts the next of three frames into the picture
 * control and draws it there. The module handle and the frame counter are file-wide state that
 * these handlers share.
 */
#include "Flipwise/guide_dialog.h"

#include <array>
#include <cstdint>

#include "Flipwise/language.h"
#include "Flipwise/picture_set.h"

namespace flipwise {

const LPCWSTR kGuideProperty = u"Duplex";

namespace {

// Control ids of the dialog templates; OnCtlColor also uses the title and guidance ids to pick a
// pattern brush.
constexpr int kCloseButton = 1000;
constexpr int kPicture = 1001;
constexpr int kTitle = 1004;
constexpr int kGuidance = 1005;
constexpr UINT kIcon = 128;
constexpr UINT_PTR kFrameTimer = 1;
constexpr UINT kFrameMs = 1000;

// Looked up in the language module, not in the program's own resources, and loaded in this order
// into texts[0] to texts[3].
constexpr UINT IDS_GUIDE_TITLE = 5103;
constexpr UINT IDS_GUIDE_TEXT = 5104;
constexpr UINT IDS_GUIDE_BUTTON = 5105;
constexpr UINT IDS_GUIDE_CAPTION = 5106;
constexpr int kStringSize = 1024;

// Kept until the program ends.
HMODULE languageModule = nullptr;
// The next frame's number, counted from the last paint (which showed frame 1).
std::uint32_t frameCounter = 0;

// The whole command line is the driver name; a null one becomes empty, and OnInitDialog then ends
// the dialog.
LPCWSTR DriverName() { return AfxGetApp()->m_lpCmdLine ? AfxGetApp()->m_lpCmdLine : u""; }

HBITMAP LoadProgramBitmap(LPCWSTR name) { return LoadBitmapW(AfxGetResourceHandle(), name); }

// A pattern brush of one of the program's bitmaps; the bitmap is not kept.
void MakePatternBrush(CBrush& brush, LPCWSTR name) {
  HBITMAP pattern = LoadProgramBitmap(name);
  // With no such bitmap the brush stays empty, and OnCtlColor falls back to the default brush.
  if (!pattern) return;
  brush.Attach(CreatePatternBrush(pattern));
  DeleteObject(pattern);
}

SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP info{};
  GetObjectW(bitmap, sizeof info, &info);
  return SIZE{info.bmWidth, info.bmHeight};
}

// Stretches a whole bitmap over a rectangle of the DC.
void StretchBitmap(HDC dc, const RECT& to, HBITMAP bitmap) {
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, bitmap);
  const SIZE size = BitmapSize(bitmap);
  StretchBlt(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, memory, 0, 0, size.cx, size.cy, SRCCOPY);
  // The memory DC's original bitmap goes back in before DeleteDC, so the caller's bitmap is left
  // free to be deleted or set into a control.
  SelectObject(memory, old);
  DeleteDC(memory);
}

}  // namespace

BEGIN_MESSAGE_MAP(CGuideDialog, CDialog)
ON_WM_SYSCOMMAND()
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_BN_CLICKED(kCloseButton, &CGuideDialog::OnBnClickedClose)
ON_WM_NCHITTEST()
ON_WM_TIMER()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CGuideDialog::CGuideDialog(UINT templateId) : CDialog(templateId) { icon_ = AfxGetApp()->LoadIcon(kIcon); }

CGuideDialog::~CGuideDialog() {
  if (shownFrame_) DeleteObject(shownFrame_);
}

void CGuideDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kCloseButton, close_);
  DDX_Control(dx, kPicture, picture_);
}

BOOL CGuideDialog::PreTranslateMessage(MSG* message) {
  // The message loop calls PreTranslateMessage only for posted messages, so a sent WM_GUIDE_CLOSE
  // never gets here; the IsChild test lets a post to the close button end the dialog too.
  if (message->message == WM_GUIDE_CLOSE && (message->hwnd == m_hWnd || IsChild(m_hWnd, message->hwnd)))
    EndDialog(IDOK);
  return CDialog::PreTranslateMessage(message);
}

BOOL CGuideDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  SetIcon(icon_, TRUE);
  SetIcon(icon_, FALSE);

  std::array<WCHAR, kDllNameSize> dll{};
  SelectLanguageDll(dll.data(), ProductKeyPath(DriverName()).c_str());
  languageModule = LoadLibraryW(ProgramFolderFile(dll.data(), kDllNameSize).c_str());
  // Without the module there is no text to show, so the dialog ends before it appears.
  if (!languageModule) {
    EndDialog(IDOK);
    return TRUE;
  }
  std::array<std::array<WCHAR, kStringSize>, 4> texts{};
  const UINT ids[] = {IDS_GUIDE_TITLE, IDS_GUIDE_TEXT, IDS_GUIDE_BUTTON, IDS_GUIDE_CAPTION};
  for (std::size_t i = 0; i < texts.size(); ++i) LoadStringW(languageModule, ids[i], texts[i].data(), kStringSize);
  // An empty driver name also ends the dialog; here the module is freed and reset, whereas
  // otherwise it stays loaded until the program ends.
  if (!*DriverName()) {
    FreeLibrary(languageModule);
    languageModule = nullptr;
    EndDialog(IDOK);
    return TRUE;
  }
  MakePatternBrush(titleBrush_, u"TITLE");
  MakePatternBrush(textBrush_, u"STEP");
  SetDlgItemText(kTitle, texts[0].data());
  SetDlgItemText(kGuidance, texts[1].data());
  SetDlgItemText(kCloseButton, texts[2].data());
  SetWindowText(texts[3].data());
  // Set last, so a second start only finds a guide that got through initialisation.
  SetPropW(m_hWnd, kGuideProperty, reinterpret_cast<HANDLE>(kGuidePropertyValue));
  return TRUE;
}

void CGuideDialog::OnSysCommand(UINT id, LPARAM lParam) { CDialog::OnSysCommand(id, lParam); }

void CGuideDialog::DrawFrame(CDC& dc, HBITMAP frame) {
  RECT rect{};
  ::GetWindowRect(picture_.m_hWnd, &rect);
  MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
  // When the mapping reverses the horizontal order, as in a mirrored window, right can come out
  // below left: left 300 and right 100 give width 200 starting at 100.
  const LONG width = rect.right > rect.left ? rect.right - rect.left : rect.left - rect.right;
  const LONG left = rect.right > rect.left ? rect.left : rect.right;
  StretchBitmap(dc, RECT{left, rect.top, left + width, rect.bottom}, frame);
}

void CGuideDialog::PaintMinimised() {
  CPaintDC dc(this);
  SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
  RECT client{};
  GetClientRect(&client);
  // Adding 1 rounds odd differences up: a client width of 40 and an icon of 32 give x = (40 - 32 +
  // 1) / 2 = 4.
  const int x = (client.right - GetSystemMetrics(SM_CXICON) + 1) / 2;
  const int y = (client.bottom - GetSystemMetrics(SM_CYICON) + 1) / 2;
  dc.DrawIcon(x, y, icon_);
}

void CGuideDialog::OnPaint() {
  if (IsIconic()) {
    PaintMinimised();
    return;
  }
  CPaintDC dc(this);
  RECT client{};
  GetClientRect(&client);
  if (HBITMAP background = LoadProgramBitmap(u"BACKGROUND")) {
    StretchBitmap(dc, client, background);
    DeleteObject(background);
  }
  // Every paint restarts the animation: SetTimer with the same id resets its interval, and a
  // counter of 1 makes the following ticks load elements 1, 2, 0.
  if (HBITMAP first = LoadProgramBitmap(PictureSetOf(DriverName())[0])) {
    DrawFrame(dc, first);
    frameCounter = 1;
    SetTimer(kFrameTimer, kFrameMs, nullptr);
    // The picture control paints over the dialog: until the first tick gives
    // it a frame, it takes frame 1, so that the first paint shows frame 1 and
    // not an empty control. Later paints leave it the frame of the last tick.
    if (!shownFrame_) {
      picture_.SetBitmap(first);
      shownFrame_ = first;
    } else {
      DeleteObject(first);
    }
  }
}

HCURSOR CGuideDialog::OnQueryDragIcon() { return static_cast<HCURSOR>(icon_); }

void CGuideDialog::OnBnClickedClose() { EndDialog(IDOK); }

LRESULT CGuideDialog::OnNcHitTest(CPoint point) {
  RECT client{};
  GetClientRect(&client);
  POINT inside = point;
  ScreenToClient(m_hWnd, &inside);
  // Every point inside the client area reports HTCAPTION, so the body drags the window; points
  // outside go to the default handling.
  if (PtInRect(&client, inside)) return HTCAPTION;
  return CDialog::OnNcHitTest(point);
}

void CGuideDialog::OnTimer(UINT_PTR id) {
  const std::uint32_t n = frameCounter++;
  if (HBITMAP frame = LoadProgramBitmap(PictureSetOf(DriverName())[n % 3])) {
    // SetBitmap returns the control's previous bitmap, which is deleted unless it is the same
    // handle, so each tick releases the frame it replaces.
    HBITMAP replaced = picture_.SetBitmap(frame);
    if (replaced && replaced != frame) DeleteObject(replaced);
    shownFrame_ = frame;
    CClientDC dc(this);
    DrawFrame(dc, frame);
  }
  CDialog::OnTimer(id);
}

HBRUSH CGuideDialog::OnCtlColor(CDC* dc, CWnd* control, UINT kind) {
  // The base brush is computed first, so other controls, and a pattern brush that failed to load,
  // keep the default colours.
  HBRUSH brush = CDialog::OnCtlColor(dc, control, kind);
  const int id = control ? control->GetDlgCtrlID() : 0;
  if (id == kTitle || id == kGuidance) {
    dc->SetBkMode(TRANSPARENT);
    CBrush& pattern = id == kTitle ? titleBrush_ : textBrush_;
    if (pattern.m_hObject) return static_cast<HBRUSH>(pattern.m_hObject);
  }
  return brush;
}

}  // namespace flipwise
