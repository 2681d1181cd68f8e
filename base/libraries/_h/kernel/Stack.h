// A singly linked stack, walked from the top (the newest entry) to the bottom. The singleton
// manager keeps its objects in one. Destroying the stack frees its nodes, never the objects.
#pragma once

#include <cstdint>
#include <new>
#include <type_traits>

#include "kernel/Root.h"

namespace yarvo::kernel {

template <class T>
class cl_Stack : public cl_Root {
  struct st_Node {
    T m_Value;
    st_Node* m_pNext;  // towards the bottom
  };

 public:
  template <class U>
  class cl_Iterator : public cl_Root {
    static_assert(std::is_same_v<U, T>, "a stack's iterator walks the stack's own entries");

   public:
    cl_Iterator() = default;
    char const* NameOfClass() const override { return "cl_Iterator"; }

    U& operator*() const { return m_pNode->m_Value; }
    cl_Iterator& operator++() {
      if (m_pNode) m_pNode = m_pNode->m_pNext;
      return *this;
    }
    cl_Iterator operator++(int) {
      cl_Iterator old(*this);
      ++*this;
      return old;
    }
    bool operator==(cl_Iterator const& other) const { return m_pNode == other.m_pNode; }
    bool operator!=(cl_Iterator const& other) const { return m_pNode != other.m_pNode; }

   private:
    friend class cl_Stack;
    explicit cl_Iterator(st_Node* node) : m_pNode(node) {}
    st_Node* m_pNode = nullptr;
  };
  using Iterator = cl_Iterator<T>;

  cl_Stack() = default;
  cl_Stack(cl_Stack const& other) : cl_Root(other) { CopyNodes(other); }
  cl_Stack& operator=(cl_Stack const& other) {
    if (this != &other) {
      Clear();
      CopyNodes(other);
    }
    return *this;
  }
  ~cl_Stack() override { Clear(); }

  char const* NameOfClass() const override { return "cl_Stack"; }

  // False when no node can be allocated.
  bool Push(T const& value) {
    st_Node* node = new (std::nothrow) st_Node{value, m_pTop};
    if (!node) return false;
    if (!m_pTop) m_pBottom = node;
    m_pTop = node;
    ++m_Count;
    return true;
  }

  // Removes the top entry into `value`; false when the stack is empty.
  bool Pop(T& value) {
    if (!m_pTop) return false;
    st_Node* node = m_pTop;
    value = node->m_Value;
    m_pTop = node->m_pNext;
    if (!m_pTop) m_pBottom = nullptr;
    --m_Count;
    delete node;
    return true;
  }

  void Clear() {
    T value;
    while (Pop(value)) {
    }
  }

  int GetCount() const { return m_Count; }
  bool IsEmpty() const { return m_Count == 0; }

  Iterator begin() const { return Iterator(m_pTop); }
  Iterator end() const { return Iterator(); }

 private:
  // Appends the other stack's nodes below ours, keeping their order.
  void CopyNodes(cl_Stack const& other) {
    for (st_Node* from = other.m_pTop; from; from = from->m_pNext) {
      st_Node* node = new (std::nothrow) st_Node{from->m_Value, nullptr};
      if (!node) return;
      if (m_pBottom) {
        m_pBottom->m_pNext = node;
      } else {
        m_pTop = node;
      }
      m_pBottom = node;
      ++m_Count;
    }
  }

  int32_t m_Count = 0;
  st_Node* m_pTop = nullptr;
  st_Node* m_pBottom = nullptr;
};

}  // namespace yarvo::kernel
