// The automation's requests between processes: the controls travel as their
// fields, an action runs in the process that owns the window and answers
// what the local action answers.
#include "platform/user/automation_internal.h"
#include "platform/user/automation_serving.h"
#include "platform/user/channel.h"
#include "platform/user/remote.h"

namespace korla::automation {

void WriteControl(user::WireWriter& out, const Control& control) {
  out.U64(reinterpret_cast<std::uint64_t>(control.handle)).U32(static_cast<std::uint32_t>(control.id));
  out.Text(control.className).Text(control.text).U32(control.style);
  out.U32(control.visible).U32(control.enabled).U32(control.focused).U32(control.check);
  out.U32(static_cast<std::uint32_t>(control.items.size()));
  for (const auto& item : control.items) out.Text(item);
  out.U32(static_cast<std::uint32_t>(control.selection));
  out.U64(reinterpret_cast<std::uint64_t>(control.picture));
  out.U32(static_cast<std::uint32_t>(control.horizontalScroll)).U32(static_cast<std::uint32_t>(control.verticalScroll));
  for (LONG edge : {control.rect.left, control.rect.top, control.rect.right, control.rect.bottom}) out.U32(static_cast<std::uint32_t>(edge));
  for (int value : {control.low, control.high, control.position}) out.U32(static_cast<std::uint32_t>(value));
  out.U32(static_cast<std::uint32_t>(control.selected.size()));
  for (int row : control.selected) out.U32(static_cast<std::uint32_t>(row));
  out.U32(static_cast<std::uint32_t>(control.checks.size()));
  for (UINT check : control.checks) out.U32(check);
  out.U32(static_cast<std::uint32_t>(control.cells.size()));
  for (const auto& row : control.cells) {
    out.U32(static_cast<std::uint32_t>(row.size()));
    for (const auto& cell : row) out.Text(cell);
  }
}

Control ReadControlFrom(user::WireReader& in) {
  Control control;
  control.handle = reinterpret_cast<HWND>(in.U64());
  control.id = static_cast<int>(in.U32());
  control.className = in.Text();
  control.text = in.Text();
  control.style = in.U32();
  control.visible = in.U32();
  control.enabled = in.U32();
  control.focused = in.U32();
  control.check = in.U32();
  for (std::uint32_t count = in.Count(); count > 0 && in.ok(); --count) control.items.push_back(in.Text());
  control.selection = static_cast<int>(in.U32());
  control.picture = reinterpret_cast<HANDLE>(in.U64());
  control.horizontalScroll = static_cast<int>(in.U32());
  control.verticalScroll = static_cast<int>(in.U32());
  for (LONG* edge : {&control.rect.left, &control.rect.top, &control.rect.right, &control.rect.bottom}) *edge = static_cast<LONG>(in.U32());
  for (int* value : {&control.low, &control.high, &control.position}) *value = static_cast<int>(in.U32());
  for (std::uint32_t count = in.Count(); count > 0 && in.ok(); --count) control.selected.push_back(static_cast<int>(in.U32()));
  for (std::uint32_t count = in.Count(); count > 0 && in.ok(); --count) control.checks.push_back(in.U32());
  for (std::uint32_t rows = in.Count(); rows > 0 && in.ok(); --rows) {
    std::vector<std::u16string> row;
    for (std::uint32_t count = in.Count(); count > 0 && in.ok(); --count) row.push_back(in.Text());
    control.cells.push_back(std::move(row));
  }
  return control;
}

// The entry's states travel as bits: 1 enabled, 2 checked, 4 default, 8 separator.
void WriteMenuEntry(user::WireWriter& out, const MenuEntry& entry) {
  out.Text(entry.text).U32(entry.id);
  out.U32((entry.enabled ? 1u : 0u) | (entry.checked ? 2u : 0u) | (entry.isDefault ? 4u : 0u) | (entry.separator ? 8u : 0u));
}

MenuEntry ReadMenuEntry(user::WireReader& in) {
  MenuEntry entry;
  entry.text = in.Text();
  entry.id = in.U32();
  std::uint32_t flags = in.U32();
  entry.enabled = flags & 1;
  entry.checked = flags & 2;
  entry.isDefault = flags & 4;
  entry.separator = flags & 8;
  return entry;
}

Forwarded Forward(HWND window, Op op, int id, std::uint32_t state, std::u16string_view text, DWORD timeout, int position) {
  DWORD pid = user::remote::OwnerOf(window);
  if (!pid) return {};
  user::WireWriter body;
  body.U32(static_cast<std::uint32_t>(op)).U64(reinterpret_cast<std::uint64_t>(window));
  body.U32(static_cast<std::uint32_t>(id)).U32(state).Text(text).U32(timeout).U32(static_cast<std::uint32_t>(position));
  bool ended = false;
  auto answer = user::CallProcess(pid, user::Request::kAutomation, body, clock::AtLeastHostMs(timeout) + ActionTimeout(), &ended);
  return Forwarded{{std::move(answer)}, ended};
}

std::u16string JoinTexts(const std::vector<std::u16string>& texts) {
  std::u16string joined;
  for (const auto& text : texts) joined.append(text).push_back(u'\0');
  return joined;
}

std::vector<std::u16string> SplitTexts(const std::u16string& joined) {
  std::vector<std::u16string> texts;
  for (std::size_t start = 0, end; (end = joined.find(u'\0', start)) != std::u16string::npos; start = end + 1)
    texts.push_back(joined.substr(start, end - start));
  return texts;
}

bool ForwardedOk(const Forwarded& reply) {
  if (reply.programEnded) return true;
  if (!reply) return false;
  user::WireReader in(reply->data(), reply->size());
  return in.U32() != 0;
}

}  // namespace korla::automation

namespace korla::user {

void ServeAutomation(WireReader& in, WireWriter& out) {
  using namespace korla::automation;
  auto op = static_cast<Op>(in.U32());
  auto window = reinterpret_cast<HWND>(in.U64());
  int id = static_cast<int>(in.U32());
  std::uint32_t state = in.U32();
  std::u16string text = in.Text();
  DWORD timeout = in.U32();
  int position = static_cast<int>(in.U32());
  // Only this process's windows: a request about another's is not passed on.
  if (user::remote::OwnerOf(window)) {
    out.U32(0);
    return;
  }
  switch (op) {
    case Op::kReadControls: {
      auto controls = ReadControls(window);
      out.U32(static_cast<std::uint32_t>(controls.size()));
      for (const auto& control : controls) WriteControl(out, control);
      return;
    }
    case Op::kReadControl: {
      auto control = ReadControl(window, id);
      out.U32(control.has_value());
      if (control) WriteControl(out, *control);
      return;
    }
    case Op::kReadMessageBox: {
      auto content = ReadMessageBox(window);
      out.U32(content.has_value());
      if (content) out.Text(content->text).Text(content->caption).U32(content->flags);
      return;
    }
    case Op::kSetText: out.U32(SetText(window, id, text)); return;
    case Op::kClick: out.U32(Click(window, id)); return;
    case Op::kCheck: out.U32(Check(window, id, state)); return;
    case Op::kPressKey: out.U32(PressKey(window, static_cast<WORD>(state), static_cast<UINT>(id))); return;
    case Op::kScroll: out.U32(Scroll(window, id, HIBYTE(state), LOBYTE(state), position)); return;
    case Op::kType: out.U32(Type(window, text)); return;
    case Op::kSettle: out.U32(Settle(window, timeout)); return;
    case Op::kToolTip: {
      auto tip = ReadToolTip(window, id);
      out.U32(tip.has_value());
      if (tip) out.Text(*tip);
      return;
    }
    case Op::kReadMenu: {
      auto entries = ReadMenu(window);
      out.U32(static_cast<std::uint32_t>(entries.size()));
      for (const auto& entry : entries) WriteMenuEntry(out, entry);
      return;
    }
    case Op::kReadSystemMenu: {
      auto entries = ReadSystemMenu(window);
      out.U32(static_cast<std::uint32_t>(entries.size()));
      for (const auto& entry : entries) WriteMenuEntry(out, entry);
      return;
    }
    case Op::kClickCloseBox: out.U32(ClickCloseBox(window)); return;
    case Op::kChooseMenuItem: out.U32(ChooseMenuItem(window, text)); return;
    case Op::kChooseMenuPath: out.U32(ChooseMenuPath(window, SplitTexts(text))); return;
    case Op::kChooseItems: out.U32(ChooseItems(window, id, SplitTexts(text))); return;
    case Op::kClickItem: out.U32(ClickItem(window, id, text, state)); return;
    case Op::kSubMenuWindow: out.U64(reinterpret_cast<std::uint64_t>(SubMenuWindow(window))); return;
    case Op::kMoveMouse: out.U32(MoveMouse(window, Unpacked(static_cast<std::uint32_t>(id)))); return;
    case Op::kClickAt:
      out.U32(ClickAt(window, Unpacked(static_cast<std::uint32_t>(id)), static_cast<MouseButton>(state)));
      return;
    case Op::kDoubleClickAt: out.U32(DoubleClickAt(window, Unpacked(static_cast<std::uint32_t>(id)))); return;
    case Op::kDrag: out.U32(Drag(window, Unpacked(static_cast<std::uint32_t>(id)), Unpacked(state))); return;
    case Op::kHover: out.U32(Hover(window, Unpacked(static_cast<std::uint32_t>(id)))); return;
    case Op::kChooseItem: out.U32(ChooseItem(window, id, text)); return;
    case Op::kPicture: {
      // Handed back as bytes: the caller writes its own file.
      const Picture picture = TakePicture(window);
      out.U32(static_cast<std::uint32_t>(picture.outcome)).Bytes(picture.png);
      return;
    }
  }
  out.U32(0);
}

}  // namespace korla::user
