// A small tree of nodes with properties, empty slots and links goes through the serialise
// stream and comes back with the same shape.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SerializeFixtures.h"
#include "kernel/Core.h"
#include "kernel/CoreNode.h"
#include "kernel/MemberProperty.h"
#include "kernel/Property.h"
#include "kernel/SerializeStream.h"
#include "services/MemStream.h"

using namespace yarvo;
using namespace yarvo::kernel;
using sertest::Hex;
using yarvo::services::cl_MemStream;

namespace {

// A node that publishes two members and reacts to one of them.
class cl_TestAgentNode : public cl_CoreNode {
  YARVO_DECLARE_CLASS()
  YARVO_DECLARE_PROPERTY_CALLBACKS()

 public:
  cl_TestAgentNode() {
    InitCallbacks();
    AddProperty(*new cl_BoolMemberProperty("Pause", this, &m_bPause));
    AddProperty(*new cl_Int32MemberProperty("Level", this, &m_Level));
  }
  bool OnPause(cl_Property const&) {
    ++m_PauseCalls;
    return true;
  }

  bool m_bPause = true;
  int m_Level = 1;
  int m_PauseCalls = 0;
};

YARVO_IMPLEMENT_CLASS(cl_TestAgentNode, cl_CoreNode, 0)
YARVO_IMPLEMENT_PROPERTY_CALLBACKS(cl_TestAgentNode)

void cl_TestAgentNode::CreateCallbacks(t_CallbackMap& map) {
  cl_CoreNode::CreateCallbacks(map);
  RegisterChangePropertyCallback(map, "Pause", &cl_TestAgentNode::OnPause);
}

// World {Town {Market, Agent}, empty}; Market links Town, an object that cannot be saved, an
// empty slot and a plain holder.
struct st_World {
  cl_SmartPointer<cl_CoreNode> world;
  cl_CoreNode* town;
  cl_CoreNode* market;
  cl_TestAgentNode* agent;

  st_World() {
    world = new cl_CoreNode("World");
    world->SetValueInt("Year", 1402);
    world->SetValueFloat("Tax", 0.25f);
    world->SetValueString("Motto", "Trade");
    world->SetValueUnicodeString("Banner", u"L\u00fcbeck");
    town = new cl_CoreNode("Town");
    world->AddChild(*town);
    world->SetChildAt(new cl_CoreNode("Gone"), 1);
    world->RemoveChild(*world->GetChildAt(1));
    market = new cl_CoreNode("Market");
    town->AddChild(*market);
    agent = new cl_TestAgentNode();
    agent->SetName("Agent");
    agent->m_bPause = false;
    agent->m_Level = 4;
    agent->SetValueString("Mood", "calm");
    town->AddChild(*agent);
    market->AddLink(*town);
    market->AddLink(*new cl_RootRef());
    market->SetLinkAt(3, new cl_PropertyHolder());
    static_cast<cl_PropertyHolder*>(market->GetLinkAt(3))->SetValueInt("Stock", 12);
  }
  ~st_World() {
    // The link from Market back to Town closes a loop: break it so that everything goes.
    market->RemoveAllLinks();
  }
};

std::string Dump(cl_CoreNode const& node) {
  cl_String out;
  node.OutputHierarchy(0, out);
  return std::string(out);
}

class CoreNodeStream : public testing::TestWithParam<unsigned> {
 protected:
  ~CoreNodeStream() override {
    if (m_pPrevious) cl_Core::SetInstance(*m_pPrevious);
  }
  cl_Core* m_pPrevious = cl_Core::PeekInstance();
  cl_Core m_Core;
};

TEST_P(CoreNodeStream, ATreeComesBackWithItsSlotsLinksAndProperties) {
  st_World original;
  std::vector<uint8_t> bytes;
  {
    cl_SerializeStream out;
    out.SetSerializeFlags(GetParam());
    out.AddSerializeable(*original.world);
    cl_MemStream memory;
    ASSERT_TRUE(out.Save(memory));
    bytes.assign(memory.GetData(), memory.GetData() + memory.GetSize());
  }
  cl_SmartPointer<cl_CoreNode> world;
  {
    cl_MemStream memory(bytes.data(), static_cast<int>(bytes.size()), false);
    cl_SerializeStream in;
    ASSERT_TRUE(in.Load(memory)) << Hex(bytes);
    ASSERT_EQ(in.GetSerializeableCnt(), 1);
    world = ::yarvo::DynamicCast<cl_CoreNode>(in.GetSerializeable(0));
  }
  ASSERT_TRUE(world);
  EXPECT_EQ(Dump(*world), Dump(*original.world));
  EXPECT_NE(world->GetUniqueID(), original.world->GetUniqueID());
  EXPECT_EQ(std::u16string(world->GetValueUnicodeString("Banner")), u"L\u00fcbeck");

  // {child, empty} comes back as two slots, the second empty.
  ASSERT_EQ(world->GetChildCnt(), 2);
  EXPECT_EQ(world->GetChildAt(1), nullptr);
  cl_CoreNode* town = world->GetChildAt(0);
  ASSERT_NE(town, nullptr);
  EXPECT_EQ(town->GetParent(), world.Get());
  cl_CoreNode* market = town->FindChild("Market");
  ASSERT_NE(market, nullptr);
  EXPECT_EQ(market->GetParent(), town);

  // Links: the shared node is the same object as the child; what cannot be saved is empty.
  ASSERT_EQ(market->GetLinkCnt(), 4);
  EXPECT_EQ(market->GetLinkAt(0), town);
  EXPECT_EQ(market->GetLinkAt(1), nullptr);
  EXPECT_EQ(market->GetLinkAt(2), nullptr);
  auto* stock = ::yarvo::DynamicCast<cl_PropertyHolder>(market->GetLinkAt(3));
  ASSERT_NE(stock, nullptr);
  EXPECT_EQ(stock->GetValueInt("Stock"), 12);
  EXPECT_EQ(town->GetRefCnt(), 2);  // its parent's slot and the market's link
  EXPECT_EQ(stock->GetRefCnt(), 1);

  // The agent keeps the member properties its constructor bound; the saved values reach the
  // members, the saved-only property is added, and no callback runs.
  auto* agent = ::yarvo::DynamicCast<cl_TestAgentNode>(town->FindChild("Agent"));
  ASSERT_NE(agent, nullptr);
  EXPECT_FALSE(agent->m_bPause);
  EXPECT_EQ(agent->m_Level, 4);
  EXPECT_STREQ(agent->GetValueString("Mood"), "calm");
  EXPECT_EQ(agent->m_PauseCalls, 0);
  agent->m_Level = 8;
  EXPECT_EQ(agent->GetValueInt("Level"), 8);
  agent->SetValueInt("Pause", 1);
  EXPECT_TRUE(agent->m_bPause);
  EXPECT_EQ(agent->m_PauseCalls, 1);

  market->RemoveAllLinks();
}

INSTANTIATE_TEST_SUITE_P(Options, CoreNodeStream, testing::Values(0u, 3u, 8u, 39u),
                         [](auto const& info) { return "options_" + std::to_string(info.param); });

}  // namespace
