// The object tree of the settings file: named objects with a type, an
// optional payload and ordered children.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/types.h"

namespace korla::ui {

inline constexpr std::size_t kCfgTextMax = 127;  // bytes of a name or a type
inline constexpr std::size_t kCfgPayloadSpare = 32;

inline constexpr std::string_view kCfgTypeNull = "null";
inline constexpr std::string_view kCfgTypeString = "string";
inline constexpr std::string_view kCfgTypeBinary = "binary";

struct CfgObject {
  std::string Name;  // UTF-8
  std::string Type;
  // The count the header gave, moved by one on each add and delete; children
  // of an object whose count is 0 or less are not found by FindCfgChild.
  INT ChildCount = 0;
  INT PayloadLength = 0;  // 0 or less: no payload
  // PayloadLength bytes and kCfgPayloadSpare zero bytes behind them.
  std::vector<BYTE> Payload;
  CfgObject* Parent = nullptr;
  std::vector<std::unique_ptr<CfgObject>> Children;

  // Gives the object `length` payload bytes copied from `bytes` (zero when
  // `bytes` is null); a length of 0 or less leaves it without payload.
  void SetPayload(const void* bytes, INT length);
};

inline constexpr std::u16string_view kCfgRootName = u"cfgobj";
inline constexpr std::u16string_view kCfgVersionName = u"version";

// The tree of a new file: "cfgobj" holding "version" with "1.001".
std::unique_ptr<CfgObject> NewCfgTree();

// The UTF-8 form of an object name, or false when it does not fit 127 bytes.
bool CfgNameFromWide(std::u16string_view wide, std::string& utf8);

CfgObject* FindCfgChild(const CfgObject* parent, std::u16string_view name);
CfgObject* AddCfgChild(CfgObject* parent, std::u16string_view name, std::string_view type, const void* payload, INT length);
bool DeleteCfgChild(CfgObject* parent, std::u16string_view name);
bool DeleteCfgChildUtf8(CfgObject* parent, std::string_view name);
// Writes the names of the first `count` children into `names`, each buffer
// of `capacity` characters, cut to fit and terminated; returns how many.
int EnumCfgChildNames(const CfgObject* parent, WCHAR* const* names, int count, std::size_t capacity);

}  // namespace korla::ui
