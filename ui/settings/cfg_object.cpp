#include "ui/settings/cfg_object.h"

#include <algorithm>
#include <cstring>

#include "platform/kernel/text.h"
#include "ui/devmode/fixed_text.h"

namespace korla::ui {
namespace {

CfgObject* FindUtf8(const CfgObject* parent, std::string_view name) {
  if (!parent || parent->ChildCount <= 0) return nullptr;
  for (const auto& child : parent->Children)
    if (child->Name == name) return child.get();
  return nullptr;
}

}  // namespace

void CfgObject::SetPayload(const void* bytes, INT length) {
  PayloadLength = length;
  Payload.clear();
  if (length <= 0) return;
  Payload.assign(static_cast<std::size_t>(length) + kCfgPayloadSpare, 0);
  if (bytes) std::memcpy(Payload.data(), bytes, static_cast<std::size_t>(length));
}

std::unique_ptr<CfgObject> NewCfgTree() {
  auto root = std::make_unique<CfgObject>();
  root->Name = "cfgobj";
  root->Type = kCfgTypeNull;
  static constexpr char kVersion[] = "1.001";
  AddCfgChild(root.get(), kCfgVersionName, kCfgTypeString, kVersion, sizeof kVersion);
  return root;
}

bool CfgNameFromWide(std::u16string_view wide, std::string& utf8) {
  utf8 = text::Utf16ToUtf8(wide);
  return utf8.size() <= kCfgTextMax;
}

CfgObject* FindCfgChild(const CfgObject* parent, std::u16string_view name) {
  std::string utf8;
  if (!CfgNameFromWide(name, utf8)) return nullptr;
  return FindUtf8(parent, utf8);
}

CfgObject* AddCfgChild(CfgObject* parent, std::u16string_view name, std::string_view type, const void* payload, INT length) {
  auto child = std::make_unique<CfgObject>();
  if (!parent || !CfgNameFromWide(name, child->Name)) return nullptr;
  child->Type = std::string(type.substr(0, kCfgTextMax));
  if (payload) child->SetPayload(payload, length);
  child->Parent = parent;
  parent->Children.push_back(std::move(child));
  ++parent->ChildCount;
  return parent->Children.back().get();
}

bool DeleteCfgChildUtf8(CfgObject* parent, std::string_view name) {
  CfgObject* found = FindUtf8(parent, name);
  if (!found) return false;
  auto& list = parent->Children;
  list.erase(std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == found; }));
  --parent->ChildCount;
  return true;
}

bool DeleteCfgChild(CfgObject* parent, std::u16string_view name) {
  std::string utf8;
  return CfgNameFromWide(name, utf8) && DeleteCfgChildUtf8(parent, utf8);
}

int EnumCfgChildNames(const CfgObject* parent, WCHAR* const* names, int count, std::size_t capacity) {
  if (!parent || !names) return 0;
  int written = 0;
  for (const auto& child : parent->Children) {
    if (written >= count) break;
    CopyToField(names[written], capacity, text::Utf8ToUtf16(child->Name));
    ++written;
  }
  return written;
}

}  // namespace korla::ui
