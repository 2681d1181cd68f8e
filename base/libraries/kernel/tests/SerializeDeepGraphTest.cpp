// Graphs as deep as a stream can make them: a chain of a few hundred thousand objects loads,
// links, is saved again and goes, on the main thread's ordinary stack, and a chain whose
// records arrive root first links as well as one that arrives leaf first.
#include <gtest/gtest.h>

#include <vector>

#include "SerializeFixtures.h"
#include "kernel/Core.h"
#include "kernel/CoreNode.h"
#include "kernel/SerializeStream.h"
#include "services/MemStream.h"

using namespace yarvo;
using namespace yarvo::kernel;
using sertest::cl_Bytes;
using sertest::cl_TestNode;
using sertest::LoadBytes;
using sertest::SaveBytes;

namespace {

// Far deeper than nested calls per object could go on an 8 MiB stack.
constexpr int kDeep = 200000;

enum class en_Chain { EN_CHILDREN, EN_LINKS };

// A stream of core nodes 1 .. count, each the child (or the link) of the one before, in the
// layout the writer uses for options 0: no member tables, no sizes. Leaf first is the order
// in which the writer puts the records; root first is what a crafted stream can do.
std::vector<uint8_t> ChainStream(int count, en_Chain chain, bool rootFirst) {
  cl_Bytes b;
  b.Int(static_cast<int32_t>(0xE0000000u)).Int(1);  // header, version
  b.Short(1).Short(0).Name("cl_CoreNode");          // class table
  b.Int(count);
  for (int id = 1; id <= count; ++id) b.Int(id).Short(0);
  b.Int(count);
  for (int i = 0; i < count; ++i) {
    int id = rootFirst ? i + 1 : count - i;
    int next = id < count ? 1 : 0;
    b.Int(id).Int(0).Name("");  // link ID, property map (none), name
    b.Int(chain == en_Chain::EN_CHILDREN ? next : 0);
    if (chain == en_Chain::EN_CHILDREN && next) b.Int(id + 1);
    b.Int(chain == en_Chain::EN_LINKS ? next : 0);
    if (chain == en_Chain::EN_LINKS && next) b.Int(id + 1);
  }
  b.Short(1).Int(1);  // roots
  return b.Get();
}

cl_CoreNode* Next(cl_CoreNode const& node, en_Chain chain) {
  if (chain == en_Chain::EN_CHILDREN) return node.GetChildAt(0);
  return ::yarvo::DynamicCast<cl_CoreNode>(node.GetLinkAt(0));
}

class DeepGraph : public testing::Test {
 protected:
  ~DeepGraph() override {
    if (m_pPrevious) cl_Core::SetInstance(*m_pPrevious);
  }
  cl_Core* m_pPrevious = cl_Core::PeekInstance();
  cl_Core m_Core;
};

TEST_F(DeepGraph, AChainOfCoreNodesLoadsSavesAgainAndGoes) {
  for (en_Chain chain : {en_Chain::EN_CHILDREN, en_Chain::EN_LINKS}) {
    SCOPED_TRACE(chain == en_Chain::EN_CHILDREN ? "children" : "links");
    std::vector<uint8_t> const bytes = ChainStream(kDeep, chain, false);
    int leafID = 0;
    {
      cl_SerializeStream stream;
      ASSERT_TRUE(LoadBytes(stream, bytes));
      auto* root = ::yarvo::DynamicCast<cl_CoreNode>(stream.GetSerializeable(0));
      ASSERT_NE(root, nullptr);
      int length = 1;
      cl_CoreNode* node = root;
      while (cl_CoreNode* next = Next(*node, chain)) {
        if (chain == en_Chain::EN_CHILDREN) {
          ASSERT_EQ(next->GetParent(), node);
        }
        node = next;
        ++length;
      }
      EXPECT_EQ(length, kDeep);
      leafID = node->GetUniqueID();
      EXPECT_EQ(m_Core.GetNodeByID(leafID), node);

      // Saved again by the stream that loaded it: the writer's own bytes.
      EXPECT_EQ(SaveBytes(stream), bytes);
    }
    EXPECT_EQ(m_Core.GetNodeByID(leafID), nullptr) << "the chain was not released";
  }
}

// At shut-down the core empties its tree: a loaded chain hung into it goes the same way.
TEST_F(DeepGraph, TheCoreEmptiesADeepTree) {
  {
    cl_SerializeStream stream;
    ASSERT_TRUE(LoadBytes(stream, ChainStream(kDeep, en_Chain::EN_CHILDREN, false)));
    m_Core.GetRoot()->AddChild(*::yarvo::DynamicCast<cl_CoreNode>(stream.GetSerializeable(0)));
  }
  int const leafID = kDeep + 1;  // the core's root is 1, the chain's nodes follow
  ASSERT_NE(m_Core.GetNodeByID(leafID), nullptr);
  m_Core.CleanUpHierarchy();
  EXPECT_EQ(m_Core.GetNodeByID(leafID), nullptr);
  EXPECT_EQ(m_Core.GetRoot()->GetChildAt(0), nullptr);
}

// Objects of any class: a chain through a smart pointer member, built in memory, saved,
// loaded and released.
TEST_F(DeepGraph, AChainOfPlainObjectsGoesThroughAStream) {
  std::vector<uint8_t> bytes;
  {
    cl_SmartPointer<cl_TestNode> root(new cl_TestNode());
    cl_TestNode* last = root;
    for (int i = 1; i < kDeep; ++i) {
      last->m_spNext = new cl_TestNode();
      last = last->m_spNext;
      last->m_Value = i;
    }
    cl_SerializeStream out;
    out.AddSerializeable(*root);
    bytes = SaveBytes(out);
  }
  EXPECT_TRUE(cl_TestNode::Live().empty());
  {
    cl_SerializeStream in;
    ASSERT_TRUE(LoadBytes(in, bytes));
    auto* node = ::yarvo::DynamicCast<cl_TestNode>(in.GetSerializeable(0));
    int length = 0;
    for (; node; node = node->m_spNext) {
      ASSERT_EQ(node->m_Value, length);
      ++length;
    }
    EXPECT_EQ(length, kDeep);
  }
  EXPECT_TRUE(cl_TestNode::Live().empty());
}

// Records root first: each node is put below the one before while its own slots are still
// empty. The shape is the same as from the writer's order; loops that a crafted stream tries
// to close are still refused, whatever the order.
TEST_F(DeepGraph, RootFirstChainsLinkAndLoopsAreRefused) {
  constexpr int kCount = 1000;
  for (bool rootFirst : {false, true}) {
    cl_SerializeStream stream;
    ASSERT_TRUE(LoadBytes(stream, ChainStream(kCount, en_Chain::EN_CHILDREN, rootFirst)));
    cl_CoreNode* node = ::yarvo::DynamicCast<cl_CoreNode>(stream.GetSerializeable(0));
    int length = 0;
    for (cl_CoreNode* parent = nullptr; node; parent = node, node = node->GetChildAt(0)) {
      ASSERT_EQ(node->GetParent(), parent);
      ++length;
    }
    EXPECT_EQ(length, kCount) << (rootFirst ? "root first" : "leaf first");
  }

  // 1 -> 2 -> 3, and 3 lists 1 as its child: whichever record links last finds the loop.
  // All three are roots, so that none goes when the load ends.
  for (bool rootFirst : {false, true}) {
    cl_Bytes b;
    b.Int(static_cast<int32_t>(0xE0000000u)).Int(1).Short(1).Short(0).Name("cl_CoreNode");
    b.Int(3).Int(1).Short(0).Int(2).Short(0).Int(3).Short(0);
    b.Int(3);
    for (int i = 0; i < 3; ++i) {
      int id = rootFirst ? i + 1 : 3 - i;
      b.Int(id).Int(0).Name("").Int(1).Int(id % 3 + 1).Int(0);
    }
    b.Short(3).Int(1).Int(2).Int(3);
    cl_SerializeStream stream;
    ASSERT_TRUE(LoadBytes(stream, b.Get()));
    int parents = 0;
    for (int i = 0; i < 3; ++i) {
      auto* node = ::yarvo::DynamicCast<cl_CoreNode>(stream.GetSerializeable(i));
      ASSERT_NE(node, nullptr);
      parents += node->GetParent() ? 1 : 0;
      int steps = 0;
      for (cl_CoreNode* up = node->GetParent(); up && steps < 3; up = up->GetParent()) ++steps;
      EXPECT_LT(steps, 3) << "a loop above node " << i + 1;
    }
    EXPECT_EQ(parents, 2) << (rootFirst ? "root first" : "leaf first") << ": one link refused";
  }
}

}  // namespace
