#include <cstdint>
#include <vector>

#include "playcore/FilterManager.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_Filter, cl_CoreNode, 0)

namespace {

// A set of pointers in one flat table (open addressing, linear probing): filling it costs no
// allocation per member. Membership only; never walked, so pointer values decide no order.
class cl_PointerSet {
 public:
  void Reserve(std::size_t count) {
    std::size_t size = 16;
    while (size < count * 2) size *= 2;
    if (size > m_Slots.size()) Rehash(size);
  }
  // False when the pointer was a member already.
  bool Insert(void const* pointer) {
    if ((m_Count + 1) * 2 > m_Slots.size()) Rehash(m_Slots.empty() ? 16 : m_Slots.size() * 2);
    std::size_t const mask = m_Slots.size() - 1;
    for (std::size_t i = Hash(pointer) & mask;; i = (i + 1) & mask) {
      if (m_Slots[i] == pointer) return false;
      if (!m_Slots[i]) {
        m_Slots[i] = pointer;
        ++m_Count;
        return true;
      }
    }
  }

 private:
  static std::size_t Hash(void const* pointer) {
    auto const bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pointer));
    return static_cast<std::size_t>((bits >> 4) * 0x9E3779B97F4A7C15ull >> 20);
  }
  void Rehash(std::size_t size) {
    std::vector<void const*> old(size, nullptr);
    old.swap(m_Slots);
    m_Count = 0;
    for (void const* pointer : old) {
      if (pointer) Insert(pointer);
    }
  }

  std::vector<void const*> m_Slots;  // a power of two, at most half full; null is empty
  std::size_t m_Count = 0;
};

// Appends to a list without duplicates. Membership is kept in a set (the order is the list's),
// so filling a list of n candidates costs n steps, not n * n.
class cl_LinkAppender {
 public:
  explicit cl_LinkAppender(kernel::cl_CoreNode& to, int expected = 0) : m_To(to) {
    m_To.ReserveLinks(to.GetLinkCnt() + expected);
    m_Held.Reserve(static_cast<std::size_t>(to.GetLinkCnt() + expected));
    for (int i = 0; i < to.GetLinkCnt(); ++i) {
      if (cl_RootRef* link = to.GetLinkAt(i)) m_Held.Insert(link);
    }
  }
  // Appended without looking for empty slots, which AddLink would scan for each time.
  void Append(cl_RootRef& object) { m_To.AppendLink(object); }
  void AppendNew(cl_RootRef& object) {
    if (m_Held.Insert(&object)) Append(object);
  }
  void AppendNewNodes(kernel::cl_CoreNode const& from) {
    for (int i = 0; i < from.GetLinkCnt(); ++i) {
      if (auto* node = ::yarvo::DynamicCast<kernel::cl_CoreNode>(from.GetLinkAt(i)))
        AppendNew(*node);
    }
  }
  void Remember(cl_RootRef& object) { m_Held.Insert(&object); }

 private:
  kernel::cl_CoreNode& m_To;
  cl_PointerSet m_Held;
};

// Children depth first, each followed by its subtree and then by its links. A work list, not
// recursion: a tree may be as deep as a savegame made it.
void CopyTree(kernel::cl_CoreNode const& from, cl_LinkAppender& to) {
  struct st_Step {
    kernel::cl_CoreNode const* m_pNode;
    int m_NextChild;
  };
  std::vector<st_Step> pending{{&from, 0}};
  while (!pending.empty()) {
    st_Step& step = pending.back();
    if (step.m_NextChild < step.m_pNode->GetChildCnt()) {
      kernel::cl_CoreNode* child = step.m_pNode->GetChildAt(step.m_NextChild++);
      if (!child) continue;
      to.Append(*child);
      to.Remember(*child);
      pending.push_back({child, 0});
      continue;
    }
    kernel::cl_CoreNode const* done = step.m_pNode;
    pending.pop_back();
    if (!pending.empty()) to.AppendNewNodes(*done);
  }
}

int CountLinks(kernel::cl_CoreNode const& node) {
  int count = 0;
  for (int i = 0; i < node.GetLinkCnt(); ++i) count += node.GetLinkAt(i) ? 1 : 0;
  return count;
}

}  // namespace

void cl_Filter::AddANDOperation(i_FilterOperation* operation) {
  if (!operation) return;
  auto term = std::make_unique<st_FilterTerm>();
  term->m_spOperation = operation;
  m_Terms.push_back(std::move(term));
}

void cl_Filter::AddOROperations(std::unique_ptr<t_Operations> operations) {
  if (!operations) return;
  auto term = std::make_unique<st_FilterTerm>();
  term->m_pOrOperations = std::move(operations);
  m_Terms.push_back(std::move(term));
}

bool cl_Filter::PreProcess() {
  for (cl_Filter* stage = this; stage; stage = stage->m_spNextFilter) {
    for (auto const& term : stage->m_Terms) {
      if (term->m_spOperation && !term->m_spOperation->Init()) return false;
      if (term->m_pOrOperations) {
        for (auto const& operation : *term->m_pOrOperations) {
          if (operation && !operation->Init()) return false;
        }
      }
    }
  }
  return true;
}

void cl_Filter::CopyLinks(kernel::cl_CoreNode const& from, kernel::cl_CoreNode& to) {
  cl_LinkAppender(to, from.GetLinkCnt()).AppendNewNodes(from);
}

void cl_Filter::CopyChilds(kernel::cl_CoreNode const& from, kernel::cl_CoreNode& to) {
  cl_LinkAppender appender(to);
  CopyTree(from, appender);
}

bool cl_Filter::HasLink(kernel::cl_CoreNode const& node, cl_RootRef const& object) {
  return node.IsLink(object);
}

int cl_Filter::Proceed(cl_SimWorld* world, kernel::cl_CoreNode* source, kernel::cl_CoreNode* result,
                       bool sourceIsWorld, int max) {
  if (!source || !result) return 0;
  if (!m_Terms.empty()) {
    if (sourceIsWorld)
      CopyChilds(*source, *result);
    else
      CopyLinks(*source, *result);

    for (auto const& term : m_Terms) {
      if (term->m_spOperation) {
        term->m_spOperation->SetMaxResults(max);
        if (term->m_spOperation->Apply(world, result) < 1) {
          result->RemoveAllLinks();
          return 0;
        }
      } else if (term->m_pOrOperations) {
        // Each alternative works on its own copy; what any of them keeps is the term's result.
        cl_SmartPointer<kernel::cl_CoreNode> collected = new kernel::cl_CoreNode();
        cl_LinkAppender union_(*collected);
        for (auto const& alternative : *term->m_pOrOperations) {
          cl_SmartPointer<kernel::cl_CoreNode> copy = new kernel::cl_CoreNode();
          copy->CopyAllLinks(*result);
          copy->Resize();
          alternative->SetMaxResults(max);
          if (alternative->Apply(world, copy) < 0) {
            result->RemoveAllLinks();
            return 0;
          }
          for (int i = 0; i < copy->GetLinkCnt(); ++i) {
            if (cl_RootRef* kept = copy->GetLinkAt(i)) union_.AppendNew(*kept);
          }
        }
        result->RemoveAllLinks();
        result->CopyAllLinks(*collected);
      }
      result->Resize();
      if (result->GetLinkCnt() == 0) return 0;
    }
  }

  if (m_spNextFilter) {
    if (m_spNextFilter->GetNumOfFilterOperations() > 0)
      return m_spNextFilter->Proceed(world, result, result, false, max);
    m_spNextFilter = nullptr;
  }
  return m_Terms.empty() ? CountLinks(*source) : CountLinks(*result);
}

}  // namespace yarvo::playcore
