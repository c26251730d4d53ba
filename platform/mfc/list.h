// CList: a doubly linked list whose places (POSITION) stay valid until their
// element is removed.
#pragma once

#include "platform/kernel/types.h"
#include "platform/mfc/object.h"
#include "platform/mfc/position.h"

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
 public:
  // The block size of the original allocator; nodes are allocated one by one here.
  explicit CList(INT_PTR blockSize = 10) {}
  ~CList() override { RemoveAll(); }
  CList(const CList&) = delete;
  CList& operator=(const CList&) = delete;

  INT_PTR GetCount() const { return count_; }
  INT_PTR GetSize() const { return count_; }
  BOOL IsEmpty() const { return count_ == 0; }

  TYPE& GetHead() { return head_->value; }
  TYPE& GetTail() { return tail_->value; }
  POSITION GetHeadPosition() const { return ToPosition(head_); }
  POSITION GetTailPosition() const { return ToPosition(tail_); }
  // The element at `pos`; `pos` moves to the next (or previous) place.
  TYPE& GetNext(POSITION& pos) const {
    Node* node = ToNode(pos);
    pos = ToPosition(node->next);
    return node->value;
  }
  TYPE& GetPrev(POSITION& pos) const {
    Node* node = ToNode(pos);
    pos = ToPosition(node->prev);
    return node->value;
  }
  TYPE& GetAt(POSITION pos) const { return ToNode(pos)->value; }
  void SetAt(POSITION pos, ARG_TYPE value) { ToNode(pos)->value = value; }

  POSITION AddHead(ARG_TYPE value) { return InsertBefore(GetHeadPosition(), value); }
  POSITION AddTail(ARG_TYPE value) { return InsertAfter(GetTailPosition(), value); }
  // Before or after `pos`; a null place means the head or the tail.
  POSITION InsertBefore(POSITION pos, ARG_TYPE value) {
    Node* next = pos ? ToNode(pos) : head_;
    return Link(next ? next->prev : nullptr, next, value);
  }
  POSITION InsertAfter(POSITION pos, ARG_TYPE value) {
    Node* prev = pos ? ToNode(pos) : tail_;
    return Link(prev, prev ? prev->next : nullptr, value);
  }

  TYPE RemoveHead() {
    TYPE value = head_->value;
    RemoveAt(GetHeadPosition());
    return value;
  }
  TYPE RemoveTail() {
    TYPE value = tail_->value;
    RemoveAt(GetTailPosition());
    return value;
  }
  void RemoveAt(POSITION pos) {
    Node* node = ToNode(pos);
    (node->prev ? node->prev->next : head_) = node->next;
    (node->next ? node->next->prev : tail_) = node->prev;
    delete node;
    --count_;
  }
  void RemoveAll() {
    while (head_) RemoveAt(GetHeadPosition());
  }

  // The first place at or after `start` (null: the head) holding `value`.
  POSITION Find(ARG_TYPE value, POSITION start = nullptr) const {
    for (Node* node = start ? ToNode(start)->next : head_; node; node = node->next)
      if (node->value == value) return ToPosition(node);
    return nullptr;
  }

 private:
  struct Node {
    Node* prev;
    Node* next;
    TYPE value;
  };

  static POSITION ToPosition(Node* node) { return reinterpret_cast<POSITION>(node); }
  static Node* ToNode(POSITION pos) { return reinterpret_cast<Node*>(pos); }

  POSITION Link(Node* prev, Node* next, ARG_TYPE value) {
    Node* node = new Node{prev, next, value};
    (prev ? prev->next : head_) = node;
    (next ? next->prev : tail_) = node;
    ++count_;
    return ToPosition(node);
  }

  Node* head_ = nullptr;
  Node* tail_ = nullptr;
  INT_PTR count_ = 0;
};
