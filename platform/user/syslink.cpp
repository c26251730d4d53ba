// The link control ("SysLink"). Its window text holds the markup; the links
// are parsed from it whenever it is set. Text that is not well-formed markup
// is shown as it stands.
#include "platform/user/syslink.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/text.h"
#include "platform/user/classes.h"
#include "platform/user/control_state.h"
#include "platform/user/dialog.h"
#include "platform/user/paint.h"

namespace korla::user {
namespace {

struct Piece {
  std::u16string text;
  int link = -1;  // index of the link, -1 for plain text
  std::u16string id;
  std::u16string url;
};

struct LinkState {
  std::vector<Piece> pieces;
  int links = 0;
  HFONT font = nullptr;
};

// The value of attribute `name` in the inside of an <a ...> tag.
std::u16string Attribute(std::u16string_view tag, std::u16string_view name) {
  for (std::size_t at = 0; at + name.size() + 2 <= tag.size(); ++at) {
    if (!text::EqualsNoCase(tag.substr(at, name.size()), name) || tag[at + name.size()] != u'=') continue;
    if (at > 0 && tag[at - 1] != u' ') continue;
    std::size_t start = at + name.size() + 1;
    char16_t quote = tag[start];
    if (quote != u'"' && quote != u'\'') continue;
    std::size_t end = tag.find(quote, start + 1);
    if (end == std::u16string_view::npos) return {};
    return std::u16string(tag.substr(start + 1, end - start - 1));
  }
  return {};
}

void Parse(LinkState& state, std::u16string_view markup) {
  state.pieces.clear();
  state.links = 0;
  std::u16string plain;
  while (!markup.empty()) {
    std::size_t open = markup.size();
    for (std::size_t i = 0; i + 2 < markup.size(); ++i)
      if (markup[i] == u'<' && (markup[i + 1] == u'a' || markup[i + 1] == u'A') &&
          (markup[i + 2] == u'>' || markup[i + 2] == u' ')) {
        open = i;
        break;
      }
    std::size_t tagEnd = open < markup.size() ? markup.find(u'>', open) : std::u16string_view::npos;
    std::size_t close = std::u16string_view::npos;
    for (std::size_t i = tagEnd == std::u16string_view::npos ? markup.size() : tagEnd; i + 4 <= markup.size(); ++i)
      if (text::EqualsNoCase(markup.substr(i, 4), u"</a>")) {
        close = i;
        break;
      }
    if (close == std::u16string_view::npos) {
      plain += markup;
      break;
    }
    plain += markup.substr(0, open);
    if (!plain.empty()) state.pieces.push_back(Piece{std::move(plain), -1, {}, {}});
    plain.clear();
    std::u16string_view tag = markup.substr(open + 2, tagEnd - open - 2);
    state.pieces.push_back(Piece{std::u16string(markup.substr(tagEnd + 1, close - tagEnd - 1)), state.links++,
                                 Attribute(tag, u"id"), Attribute(tag, u"href")});
    markup.remove_prefix(close + 4);
  }
  if (!plain.empty()) state.pieces.push_back(Piece{std::move(plain), -1, {}, {}});
}

// The pieces' places on one line, left to right.
std::vector<RECT> Layout(HWND control, const LinkState& state) {
  std::vector<RECT> rects;
  RECT client{};
  GetClientRect(control, &client);
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, ControlFont(state.font));
  LONG x = 0;
  for (const Piece& piece : state.pieces) {
    SIZE extent{};
    GetTextExtentPoint32W(dc, piece.text.c_str(), static_cast<int>(piece.text.size()), &extent);
    rects.push_back(RECT{x, 0, x + extent.cx, std::min<LONG>(extent.cy, client.bottom)});
    x += extent.cx;
  }
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return rects;
}

void Paint(HWND control, const LinkState& state) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(control, &paint);
  RECT client{};
  GetClientRect(control, &client);
  // As a static: no background where the parent gives no brush.
  if (HBRUSH background = ParentColors(control, dc, WM_CTLCOLORSTATIC)) FillRect(dc, &client, background);
  HGDIOBJ old = SelectObject(dc, ControlFont(state.font));
  SetBkMode(dc, TRANSPARENT);
  auto rects = Layout(control, state);
  for (std::size_t i = 0; i < state.pieces.size(); ++i) {
    const Piece& piece = state.pieces[i];
    RECT r = rects[i];
    SetTextColor(dc, piece.link >= 0 ? GetSysColor(COLOR_HOTLIGHT) : GetSysColor(COLOR_WINDOWTEXT));
    DrawTextW(dc, piece.text.c_str(), static_cast<int>(piece.text.size()), &r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    if (piece.link >= 0) {
      RECT underline{r.left, r.bottom - 1, r.right, r.bottom};
      FillRect(dc, &underline, GetSysColorBrush(COLOR_HOTLIGHT));
    }
  }
  SelectObject(dc, old);
  EndPaint(control, &paint);
}

void NotifyLink(HWND control, const Piece& link, UINT code) {
  auto notify = std::make_unique<NMLINK>();  // large: kept off the stack
  notify->hdr = NMHDR{control, static_cast<UINT_PTR>(GetDlgCtrlID(control)), code};
  notify->item.mask = LIF_ITEMINDEX | LIF_ITEMID | LIF_URL;
  notify->item.iLink = link.link;
  text::CopyTruncated(link.id, notify->item.szID, MAX_LINKID_TEXT);
  text::CopyTruncated(link.url, notify->item.szUrl, L_MAX_URL_LENGTH);
  SendMessageW(GetParent(control), WM_NOTIFY, notify->hdr.idFrom, reinterpret_cast<LPARAM>(notify.get()));
}

const Piece* LinkAt(HWND control, const LinkState& state, POINT at) {
  auto rects = Layout(control, state);
  for (std::size_t i = 0; i < rects.size(); ++i)
    if (state.pieces[i].link >= 0 && PtInRect(&rects[i], at)) return &state.pieces[i];
  return nullptr;
}

LRESULT CALLBACK LinkProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = ControlState<LinkState>(control, message);
  if (!state) return DefWindowProcW(control, message, wParam, lParam);
  if (auto answer = CommonControlMessage(state->font, message, wParam)) return *answer;
  switch (message) {
    case WM_NCCREATE: {
      auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      Parse(*state, create->lpszName ? text::View(create->lpszName) : u"");
      return DefWindowProcW(control, message, wParam, lParam);
    }
    case WM_SETTEXT:
      Parse(*state, lParam ? text::View(reinterpret_cast<LPCWSTR>(lParam)) : u"");
      InvalidateRect(control, nullptr, TRUE);
      return DefWindowProcW(control, message, wParam, lParam);
    case WM_LBUTTONDOWN:
      if (const Piece* link = LinkAt(control, *state, POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))})) {
        SetFocus(control);
        NotifyLink(control, *link, NM_CLICK);
      }
      return 0;
    case WM_SETCURSOR: {
      // The hand over a link.
      POINT at{};
      GetCursorPos(&at);
      ScreenToClient(control, &at);
      if (LOWORD(lParam) != HTCLIENT || !LinkAt(control, *state, at))
        return DefWindowProcW(control, message, wParam, lParam);
      SetCursor(LoadCursorW(nullptr, IDC_HAND));
      return TRUE;
    }
    case WM_KEYDOWN:
      if (wParam == VK_RETURN)
        for (const Piece& piece : state->pieces)
          if (piece.link == 0) NotifyLink(control, piece, NM_RETURN);
      return 0;
    case kLinkRectMessage: {
      auto rects = Layout(control, *state);
      for (std::size_t i = 0; i < rects.size(); ++i)
        if (state->pieces[i].link == static_cast<int>(wParam)) {
          *reinterpret_cast<RECT*>(lParam) = rects[i];
          return TRUE;
        }
      return FALSE;
    }
    case WM_GETDLGCODE: return wParam == VK_RETURN ? DLGC_WANTMESSAGE : 0;
    case WM_PAINT: Paint(control, *state); return 0;
    case WM_NCDESTROY: DeleteControlState<LinkState>(control); return 0;
    default: return DefWindowProcW(control, message, wParam, lParam);
  }
}

const SystemClass kLinkClass(WC_LINK, LinkProc, kControlExtra);

}  // namespace
}  // namespace korla::user
