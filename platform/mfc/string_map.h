// CMapStringToOb: object pointers under string keys. The map does not own
// the objects.
#pragma once

#include <map>
#include <string>

#include "platform/mfc/object.h"
#include "platform/mfc/position.h"
#include "platform/mfc/wide_string.h"

class KORLA_EXPORT CMapStringToOb : public CObject {
 public:
  // The block size of the original allocator; entries are allocated one by one here.
  explicit CMapStringToOb(INT_PTR blockSize = 10) {}

  INT_PTR GetCount() const { return static_cast<INT_PTR>(items_.size()); }
  INT_PTR GetSize() const { return GetCount(); }
  BOOL IsEmpty() const { return items_.empty(); }

  BOOL Lookup(LPCWSTR key, CObject*& value) const;
  // The value under `key`, made (null) when missing.
  CObject*& operator[](LPCWSTR key);
  void SetAt(LPCWSTR key, CObject* value) { (*this)[key] = value; }
  BOOL RemoveKey(LPCWSTR key);
  void RemoveAll() { items_.clear(); }

  // Walks the entries in key order; `pos` becomes nullptr after the last.
  POSITION GetStartPosition() const;
  void GetNextAssoc(POSITION& pos, CString& key, CObject*& value) const;

 private:
  using Items = std::map<std::u16string, CObject*>;
  Items items_;
};
