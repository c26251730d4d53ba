#include <gtest/gtest.h>

#include <vector>

#include "platform/mfc/list.h"
#include "platform/mfc/string_map.h"

namespace {

std::vector<int> Contents(const CList<int, int>& list) {
  std::vector<int> out;
  for (POSITION pos = list.GetHeadPosition(); pos;) out.push_back(list.GetNext(pos));
  return out;
}

TEST(List, KeepsOrderAcrossInsertsAndRemovals) {
  CList<int, int> list;
  list.AddTail(2);
  list.AddHead(1);
  const POSITION three = list.AddTail(3);
  list.InsertBefore(three, 25);
  list.InsertAfter(three, 4);
  EXPECT_EQ(Contents(list), (std::vector<int>{1, 2, 25, 3, 4}));
  list.RemoveAt(list.Find(25));
  EXPECT_EQ(list.RemoveHead(), 1);
  EXPECT_EQ(list.RemoveTail(), 4);
  EXPECT_EQ(Contents(list), (std::vector<int>{2, 3}));
  EXPECT_EQ(list.GetAt(three), 3);
  EXPECT_EQ(list.Find(99), nullptr);

  std::vector<int> backwards;
  for (POSITION pos = list.GetTailPosition(); pos;) backwards.push_back(list.GetPrev(pos));
  EXPECT_EQ(backwards, (std::vector<int>{3, 2}));
  list.RemoveAll();
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.GetHeadPosition(), nullptr);
}

TEST(MapStringToOb, LooksUpReplacesRemovesAndWalks) {
  CMapStringToOb map;
  CObject* a = reinterpret_cast<CObject*>(0x10);
  CObject* b = reinterpret_cast<CObject*>(0x20);
  map.SetAt(u"3 x 1", a);
  map.SetAt(u"0 x 0", a);
  map.SetAt(u"3 x 1", b);  // a second value replaces the first
  EXPECT_EQ(map.GetCount(), 2);
  CObject* found = nullptr;
  ASSERT_TRUE(map.Lookup(u"3 x 1", found));
  EXPECT_EQ(found, b);
  EXPECT_FALSE(map.Lookup(u"3 X 1", found));  // keys are case-sensitive

  std::vector<std::u16string> keys;
  for (POSITION pos = map.GetStartPosition(); pos;) {
    CString key;
    CObject* value;
    map.GetNextAssoc(pos, key, value);
    keys.emplace_back(key.View());
  }
  EXPECT_EQ(keys, (std::vector<std::u16string>{u"0 x 0", u"3 x 1"}));

  EXPECT_TRUE(map.RemoveKey(u"0 x 0"));
  EXPECT_FALSE(map.RemoveKey(u"0 x 0"));
  map.RemoveAll();
  EXPECT_TRUE(map.IsEmpty());
  EXPECT_EQ(map.GetStartPosition(), nullptr);
}

}  // namespace
