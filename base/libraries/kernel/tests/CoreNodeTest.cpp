#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kernel/Ascii.h"
#include "kernel/Core.h"
#include "kernel/CoreNode.h"
#include "kernel/KeptNodeLookup.h"
#include "kernel/Property.h"
#include "kernel/SmartPointer.h"
#include "kernel/StringTokenizer.h"
#include "kernel/UnicodeString.h"
#include "os/CrashReport.h"

using namespace yarvo;
using namespace yarvo::kernel;

namespace {

class cl_Service : public cl_CoreNode {
  YARVO_DECLARE_CLASS()
 public:
  using cl_CoreNode::cl_CoreNode;
};
YARVO_IMPLEMENT_CLASS(cl_Service, cl_CoreNode, 0)

class cl_SpecialService : public cl_Service {
  YARVO_DECLARE_CLASS()
 public:
  using cl_Service::cl_Service;
};
YARVO_IMPLEMENT_CLASS(cl_SpecialService, cl_Service, 0)

// Each test gets a core of its own; the one before comes back afterwards.
class CoreTest : public testing::Test {
 protected:
  ~CoreTest() override {
    if (m_pPrevious) cl_Core::SetInstance(*m_pPrevious);
  }

  // Registers a new node of class T at the path; the tree holds it.
  template <class T = cl_CoreNode>
  T* Add(char const* path, bool fastPath = false) {
    T* node = new T();
    EXPECT_TRUE(m_Core.RegisterNode(*node, path, fastPath)) << path;
    return node;
  }

  std::string PathOf(cl_CoreNode const* node) {
    cl_String path;
    node->GetPath(path);
    return std::string(path);
  }

  cl_Core* m_pPrevious = cl_Core::PeekInstance();
  cl_Core m_Core;
};

// A folder for the crash files a fatal lookup leaves behind.
struct st_ScratchFolder {
  std::filesystem::path path;
  st_ScratchFolder() {
    char pattern[] = "/tmp/orvelii-core-XXXXXX";
    path = mkdtemp(pattern);
  }
  ~st_ScratchFolder() { std::filesystem::remove_all(path); }
};

// In the dying child: the crash report goes into the scratch folder.
bool IntoScratch(st_ScratchFolder const& folder) {
  yarvo::platform::os::SetCrashReportFileName("Callstack.log");
  return chdir(folder.path.c_str()) == 0;
}

TEST(StringTokenizer, SplitsAtDelimitersSkippingDoubledOnes) {
  struct st_Case {
    char const* source;
    char const* tokens;  // joined with "|"
  };
  st_Case const cases[] = {
      {"", ""},        {"\\", ""},        {"a", "a"},    {"a\\b", "a|b"},
      {"\\a", "a"},    {"a\\\\b", "a|b"}, {"a\\", "a|"},  // a final delimiter gives one empty token
      {"a\\\\", "a|"},
  };
  for (st_Case const& c : cases) {
    cl_String source(c.source);
    cl_StringTokenizer<cl_String> tokens("\\", &source);
    std::string joined;
    cl_String token;
    bool first = true;
    for (bool more = tokens.FirstToken(token); more; more = tokens.NextToken(token)) {
      if (!first) joined += "|";
      joined += std::string(token);
      first = false;
    }
    EXPECT_EQ(joined, c.tokens) << c.source;
  }
  cl_UnicodeString wide(u"\\Stra\u00dfe\\\\Nord");
  cl_StringTokenizer<cl_UnicodeString> tokens(u"\\", &wide);
  cl_UnicodeString first, second, none;
  EXPECT_TRUE(tokens.FirstToken(first));
  EXPECT_TRUE(tokens.NextToken(second));
  EXPECT_FALSE(tokens.NextToken(none));
  EXPECT_EQ(first, cl_UnicodeString(u"Stra\u00dfe"));
  EXPECT_EQ(second, cl_UnicodeString(u"Nord"));
}

TEST_F(CoreTest, FindsNodesByBackslashPaths) {
  cl_CoreNode* app = Add("\\Application");
  cl_CoreNode* game = Add("\\Application\\Game");
  struct st_Case {
    char const* path;
    cl_CoreNode* node;
  };
  st_Case const cases[] = {
      {"\\", m_Core.GetRoot()},
      {"\\Application", app},
      {"\\application\\GAME", game},
      {"\\\\Application", app},
      {"\\Application\\\\Game", game},
      {"\\Application\\", nullptr},
      {"\\Application\\Nothing", nullptr},
      {"Application", nullptr},
      {"", nullptr},
  };
  for (st_Case const& c : cases) {
    EXPECT_EQ(m_Core.FindNode(c.path, false), c.node) << c.path;
  }
  // Without a leading backslash the answer is null even for a mandatory lookup.
  EXPECT_EQ(m_Core.FindNode("Application", true), nullptr);
  EXPECT_EQ(m_Core.FindNode("", true), nullptr);
  EXPECT_EQ(app->FindNode("Game"), game);
  EXPECT_EQ(app->FindNode("\\Game"), game);
  EXPECT_EQ(app->FindNode(""), app);
  EXPECT_EQ(PathOf(game), "\\Application\\Game");
  EXPECT_EQ(PathOf(m_Core.GetRoot()), "");
  EXPECT_STREQ(m_Core.GetRoot()->GetName(true), "(null)");
  EXPECT_EQ(m_Core.GetRoot()->GetName(), nullptr);
}

TEST_F(CoreTest, AMissingMandatoryNodeEndsTheProcess) {
  Add("\\Application");
  st_ScratchFolder folder;
  EXPECT_DEATH(
      {
        if (!IntoScratch(folder)) return;
        m_Core.FindNode("\\Application\\Missing", true);
      },
      "mandatory node \"\\\\Application\\\\Missing\" does not exist");
  EXPECT_DEATH(
      {
        if (!IntoScratch(folder)) return;
        cl_SmartPointer<cl_Service> service("\\Nowhere");
      },
      "mandatory node");
}

TEST_F(CoreTest, SmartPointersFromPathsHoldNodesOfTheirClass) {
  cl_Service* service = Add<cl_SpecialService>("\\Renderer");
  Add("\\Plain");
  {
    cl_SmartPointer<cl_Service> found("\\Renderer");
    EXPECT_EQ(found.Get(), service);
    EXPECT_EQ(service->GetRefCnt(), 2);
    cl_SmartPointer<cl_SpecialService> other("\\Plain");
    EXPECT_EQ(other.Get(), nullptr);
  }
  EXPECT_EQ(service->GetRefCnt(), 1);
}

TEST_F(CoreTest, RegisteringMakesMissingParentsAndNamesTheNode) {
  cl_CoreNode* lobby = Add("\\Network\\Lobby", true);
  cl_CoreNode* network = m_Core.FindNode("\\Network");
  ASSERT_NE(network, nullptr);
  EXPECT_STREQ(network->GetName(), "Network");
  EXPECT_EQ(lobby->GetParent(), network);
  EXPECT_STREQ(lobby->GetName(), "Lobby");
  EXPECT_EQ(m_Core.FindNodeFastPath("\\Network\\Lobby"), lobby);

  // A second node at the same path goes below the existing one under its own name.
  cl_CoreNode* second = new cl_CoreNode("Session");
  EXPECT_TRUE(m_Core.RegisterNode(*second, "\\Network\\Lobby", false));
  EXPECT_EQ(second->GetParent(), lobby);
  EXPECT_EQ(m_Core.FindNode("\\Network\\Lobby\\Session"), second);

  // Relative registration; a leading backslash is skipped. An absolute path needs one.
  cl_CoreNode* peer = new cl_CoreNode();
  EXPECT_TRUE(network->RegisterNode(*peer, "\\Peers\\First"));
  EXPECT_EQ(m_Core.FindNode("\\Network\\Peers\\First"), peer);
  cl_CoreNode loose;
  EXPECT_FALSE(m_Core.RegisterNode(loose, "NoBackslash"));

  EXPECT_TRUE(m_Core.UnregisterNode("\\Network\\Lobby"));
  EXPECT_EQ(m_Core.FindNode("\\Network\\Lobby"), nullptr);
  EXPECT_EQ(m_Core.FindNodeFastPath("\\Network\\Lobby"), nullptr);
  EXPECT_FALSE(m_Core.UnregisterNode("\\Network\\Lobby"));
}

TEST_F(CoreTest, FastPathsCompareTheirTextNotOnlyTheHash) {
  ASSERT_EQ(cl_String::CalcHashCode("\\ab"), cl_String::CalcHashCode("\\bR"));
  ASSERT_EQ(cl_String::CalcHashCode("\\ab"), cl_String::CalcHashCode("\\cB"));
  cl_CoreNode* ab = Add("\\ab", true);
  cl_CoreNode* bR = Add("\\bR", true);
  EXPECT_EQ(m_Core.FindNodeFastPath("\\ab"), ab);  // not shadowed by the later one
  EXPECT_EQ(m_Core.FindNodeFastPath("\\bR"), bR);
  EXPECT_EQ(m_Core.FindNodeFastPath("\\cB"), nullptr);
  EXPECT_EQ(m_Core.FindNode("\\cB"), nullptr);
  EXPECT_EQ(m_Core.FindNodeFastPath("\\AB"), nullptr);  // the text compares with case
  EXPECT_EQ(m_Core.FindNode("\\AB"), ab);

  // The table holds a reference; unregistering drops it.
  EXPECT_EQ(ab->GetRefCnt(), 2);
  EXPECT_TRUE(m_Core.UnregisterFastPath(*ab));
  EXPECT_FALSE(m_Core.UnregisterFastPath(*ab));
  EXPECT_EQ(ab->GetRefCnt(), 1);
  EXPECT_EQ(m_Core.GetFastPathCount(), 1);
}

// A node filed under two paths (it moved in between): unregistering drops the entry first in the
// table's order, the lower hash (as a signed int), then the older; the latest of one text wins.
TEST_F(CoreTest, UnregisteringAFastPathDropsTheEntryOfTheLowerHashFirst) {
  cl_CoreNode* x = Add("\\X");
  cl_CoreNode* y = Add("\\Y");
  cl_CoreNode* node = Add("\\X\\Node", true);
  y->AddChild(*node);
  m_Core.RegisterFastPath(*node);
  auto hashOf = [](char const* path) {
    return static_cast<int32_t>(cl_String::CalcHashCode(path));
  };
  char const* lower = hashOf("\\X\\Node") < hashOf("\\Y\\Node") ? "\\X\\Node" : "\\Y\\Node";
  char const* higher = lower[1] == 'X' ? "\\Y\\Node" : "\\X\\Node";
  EXPECT_TRUE(m_Core.UnregisterFastPath(*node));
  EXPECT_EQ(m_Core.FindNodeFastPath(lower), nullptr);
  EXPECT_EQ(m_Core.FindNodeFastPath(higher), node);

  cl_CoreNode* other = Add("\\Other");
  x->AddChild(*other);  // now \X\Other, filed twice: the later registration answers
  cl_CoreNode* second = new cl_CoreNode("Other");
  x->AddChild(*second);
  m_Core.RegisterFastPath(*other);
  m_Core.RegisterFastPath(*second);
  EXPECT_EQ(m_Core.FindNodeFastPath("\\X\\Other"), second);
  EXPECT_TRUE(m_Core.UnregisterFastPath(*second));
  EXPECT_EQ(m_Core.FindNodeFastPath("\\X\\Other"), other);
  EXPECT_EQ(m_Core.GetFastPathCount(), 2);
}

TEST_F(CoreTest, UniqueIDsCountFromTheRootAndAreNeverReused) {
  EXPECT_EQ(m_Core.GetRoot()->GetUniqueID(), 1);
  cl_SmartPointer<cl_CoreNode> first(new cl_CoreNode());
  EXPECT_EQ(first->GetUniqueID(), 2);
  EXPECT_EQ(m_Core.GetNodeByID(2), first.Get());
  first = nullptr;
  EXPECT_EQ(m_Core.GetNodeByID(2), nullptr);
  cl_SmartPointer<cl_CoreNode> next(new cl_CoreNode("Next"));
  EXPECT_EQ(next->GetUniqueID(), 3);
  // The entry the first node gave back now files the next one under its own identifier.
  EXPECT_EQ(m_Core.GetNodeByID(3), next.Get());
  EXPECT_EQ(m_Core.GetNodeByID(2), nullptr);
  cl_SmartPointer<cl_CoreNode> copy(new cl_CoreNode(*next));
  EXPECT_EQ(copy->GetUniqueID(), 4);
  EXPECT_STREQ(copy->GetName(), "Next");
  EXPECT_EQ(m_Core.GetNodeByID(99), nullptr);
}

// A core whose filing of identifiers a test calls directly, as a node's making and going do.
class cl_FilingCore : public cl_Core {
 public:
  using cl_Core::RegisterNodeID;
  using cl_Core::UnRegisterNodeID;
};

// Identifiers filed out of order (below the largest, or one already filed) reach the table as
// new ones do, with entries given back by gone nodes and without.
TEST(CoreIDs, IdentifiersFiledOutOfOrderAreFoundAndAFiledOneKeepsItsNode) {
  cl_Core* previous = cl_Core::PeekInstance();
  {
    cl_FilingCore core;
    cl_SmartPointer<cl_CoreNode> low(new cl_CoreNode("Low"));
    cl_SmartPointer<cl_CoreNode> high(new cl_CoreNode("High"));
    cl_SmartPointer<cl_CoreNode> stranger(new cl_CoreNode("Stranger"));
    for (bool givenBack : {false, true}) {
      SCOPED_TRACE(givenBack ? "with an entry given back" : "with a new entry");
      if (givenBack) cl_SmartPointer<cl_CoreNode>(new cl_CoreNode("Gone"));
      int const below = givenBack ? -8 : -7;
      EXPECT_TRUE(core.RegisterNodeID(below, *stranger));
      EXPECT_EQ(core.GetNodeByID(below), stranger.Get());
      if (givenBack) cl_SmartPointer<cl_CoreNode>(new cl_CoreNode("Gone"));
      EXPECT_TRUE(core.RegisterNodeID(high->GetUniqueID(), *stranger));
      EXPECT_EQ(core.GetNodeByID(high->GetUniqueID()), high.Get());
      EXPECT_EQ(core.GetNodeByID(low->GetUniqueID()), low.Get());
      cl_SmartPointer<cl_CoreNode> next(new cl_CoreNode("Next"));
      EXPECT_EQ(core.GetNodeByID(next->GetUniqueID()), next.Get());
      EXPECT_TRUE(core.UnRegisterNodeID(below, *stranger));
      EXPECT_EQ(core.GetNodeByID(below), nullptr);
    }
  }
  if (previous) cl_Core::SetInstance(*previous);
}

// The table of identifiers grows, has entries dropped from the middle of runs that share cells,
// shrinks as most go, and grows again; every identifier is found (or not) throughout, and an
// entry is dropped only for its own node.
TEST(CoreIDs, EveryIdentifierIsFoundAsTheTableGrowsLosesEntriesAndShrinks) {
  cl_Core* previous = cl_Core::PeekInstance();
  {
    cl_FilingCore core;
    cl_SmartPointer<cl_CoreNode> nodes[3] = {new cl_CoreNode("A"), new cl_CoreNode("B"),
                                             new cl_CoreNode("C")};
    // Far from the identifiers the nodes above took: a run, negative ones and a wide spread.
    std::vector<int> ids;
    for (int i = 0; i < 3000; ++i) ids.push_back(1000000 + i);
    for (int i = 1; i <= 500; ++i) ids.push_back(-i * 7);
    for (int i = 0; i < 500; ++i) ids.push_back(2000000 + i * 4099);
    auto nodeOf = [&](int id) { return nodes[static_cast<unsigned>(id) % 3].Get(); };
    auto expectFiled = [&](std::vector<bool> const& filed, char const* stage) {
      SCOPED_TRACE(stage);
      int wrong = 0;
      for (std::size_t i = 0; i < ids.size(); ++i) {
        if (core.GetNodeByID(ids[i]) != (filed[i] ? nodeOf(ids[i]) : nullptr)) ++wrong;
      }
      EXPECT_EQ(wrong, 0);
    };
    for (int id : ids) core.RegisterNodeID(id, *nodeOf(id));
    std::vector<bool> filed(ids.size(), true);
    expectFiled(filed, "all filed");

    // Another node does not take an identifier away.
    EXPECT_FALSE(core.UnRegisterNodeID(ids[0], *nodes[(static_cast<unsigned>(ids[0]) + 1) % 3]));
    for (std::size_t i = 0; i < ids.size(); i += 3) {
      EXPECT_TRUE(core.UnRegisterNodeID(ids[i], *nodeOf(ids[i])));
      filed[i] = false;
    }
    EXPECT_FALSE(core.UnRegisterNodeID(ids[0], *nodeOf(ids[0])));
    expectFiled(filed, "every third dropped");

    for (std::size_t i = 0; i + 20 < ids.size(); ++i) {
      if (filed[i]) core.UnRegisterNodeID(ids[i], *nodeOf(ids[i]));
      filed[i] = false;
    }
    expectFiled(filed, "all but the last twenty dropped");

    for (std::size_t i = 0; i < ids.size(); i += 2) {
      core.RegisterNodeID(ids[i], *nodeOf(ids[i]));
      filed[i] = true;
    }
    expectFiled(filed, "every second filed again");
  }
  if (previous) cl_Core::SetInstance(*previous);
}

// Identifiers filed as the game files them (each new one the next, most dropped again a few
// thousand later, some kept long), mixed with leaps ahead, identifiers filed below the newest,
// negative ones, and drops by the wrong node, against a plain ordered map of the same steps:
// every lookup and every drop's answer must match it throughout, whether an entry is young or
// was filed long before.
TEST(CoreIDs, IdentifiersFiledInTurnAndKeptLongMatchAPlainMap) {
  cl_Core* previous = cl_Core::PeekInstance();
  for (unsigned seed : {7u, 1103u, 40961u}) {
    SCOPED_TRACE(seed);
    cl_FilingCore core;
    cl_SmartPointer<cl_CoreNode> nodes[3] = {new cl_CoreNode("A"), new cl_CoreNode("B"),
                                             new cl_CoreNode("C")};
    std::map<int, cl_CoreNode*> plain;
    for (auto& node : nodes) plain[node->GetUniqueID()] = node.Get();
    std::mt19937 random(seed);
    auto draw = [&](int below) {
      return static_cast<int>(random() % static_cast<unsigned>(below));
    };
    auto nodeOf = [&](int id) { return nodes[static_cast<unsigned>(id) % 3].Get(); };
    auto file = [&](int id, cl_CoreNode* node) {
      core.RegisterNodeID(id, *node);
      plain.emplace(id, node);
    };
    auto drop = [&](int id, cl_CoreNode* node) {
      auto found = plain.find(id);
      bool const expected = found != plain.end() && found->second == node;
      EXPECT_EQ(core.UnRegisterNodeID(id, *node), expected) << id;
      if (expected) plain.erase(found);
    };
    int next = 1000000;
    int wrong = 0;
    auto expectAll = [&](char const* stage) {
      for (auto const& [id, node] : plain) {
        if (core.GetNodeByID(id) != node) ++wrong;
      }
      for (int id = next - 70000; id < next + 100; id += 37) {
        auto found = plain.find(id);
        if (core.GetNodeByID(id) != (found == plain.end() ? nullptr : found->second)) ++wrong;
      }
      EXPECT_EQ(wrong, 0) << stage;
    };
    for (int step = 0; step < 30000; ++step) {
      int const kind = draw(100);
      if (kind < 55) {
        file(next, nodeOf(next));
        ++next;
      } else if (kind < 85 && !plain.empty()) {
        // Mostly a young entry, now and then one of any age.
        int const age = kind < 80 ? draw(6000) : draw(60000);
        auto found = plain.lower_bound(next - 1 - age);
        if (found == plain.end()) --found;
        drop(found->first, found->second);
      } else if (kind < 89) {
        int const id = next - 1 - draw(50000);
        file(id, nodes[draw(3)].Get());
      } else if (kind < 91) {
        next += draw(40000);
      } else if (kind < 94) {
        int const id = next - 1 - draw(30000);
        auto found = plain.find(id);
        if (found != plain.end()) drop(id, nodes[(static_cast<unsigned>(id) + 1) % 3].Get());
      } else if (kind < 97) {
        int const id = -1 - draw(5000);
        file(id, nodeOf(id));
      } else if (kind < 99) {
        drop(next + draw(100), nodeOf(next));
      } else {
        int const id = -1 - draw(5000);
        drop(id, nodeOf(id));
      }
      if (step % 500 == 0) expectAll("during");
      if (wrong != 0) break;
    }
    expectAll("at the end");
    for (auto const& [id, node] : std::map<int, cl_CoreNode*>(plain)) drop(id, node);
    expectAll("all dropped");
  }
  if (previous) cl_Core::SetInstance(*previous);
}

TEST_F(CoreTest, ChildSlotsStayUntilResized) {
  cl_SmartPointer<cl_CoreNode> parent(new cl_CoreNode("Parent"));
  cl_CoreNode* a = new cl_CoreNode("A");
  cl_SmartPointer<cl_CoreNode> b(new cl_CoreNode("B"));
  parent->AddChild(*a);
  parent->AddChild(*b);
  EXPECT_EQ(b->GetRefCnt(), 2);
  EXPECT_TRUE(parent->RemoveChild(*b));
  EXPECT_EQ(b->GetParent(), nullptr);
  EXPECT_EQ(b->GetRefCnt(), 1);
  EXPECT_EQ(parent->GetChildCnt(), 2);
  EXPECT_EQ(parent->GetChildAt(1), nullptr);
  EXPECT_FALSE(parent->RemoveChild(*b));
  parent->AddChild(*b);
  EXPECT_EQ(parent->GetChildAt(1), b.Get());
  parent->RemoveChild(*a);  // the last reference: the child goes
  parent->Resize();
  EXPECT_EQ(parent->GetChildCnt(), 1);
  EXPECT_EQ(parent->GetChildAt(0), b.Get());
  EXPECT_EQ(parent->GetChildAt(-1), nullptr);
  EXPECT_EQ(parent->GetChildAt(1), nullptr);
  EXPECT_EQ(parent->GetChildPos("b"), 0);
  EXPECT_EQ(parent->GetChildPos(b.Get()), 0);
  EXPECT_EQ(parent->GetChildPos(static_cast<cl_CoreNode*>(nullptr)), -1);

  // Moving a child takes it from its old parent.
  cl_SmartPointer<cl_CoreNode> other(new cl_CoreNode("Other"));
  other->AddChild(*b);
  EXPECT_EQ(b->GetParent(), other.Get());
  EXPECT_EQ(parent->GetChildAt(0), nullptr);

  // A node cannot become its own descendant.
  EXPECT_FALSE(b->AddChild(*other));
  EXPECT_FALSE(b->AddChild(*b));
  EXPECT_FALSE(b->SetChildAt(other, 0));
  EXPECT_EQ(other->GetParent(), nullptr);
}

// A node of hundreds of children finds each child's slot without scanning; through additions,
// removals in scattered order, moves and replacements, every answer stays that of a scan.
TEST_F(CoreTest, WideNodesFindEachChildWhereAScanWould) {
  cl_SmartPointer<cl_CoreNode> parent(new cl_CoreNode("Parent"));
  std::vector<cl_SmartPointer<cl_CoreNode>> known;
  for (int i = 0; i < 600; ++i) {
    known.emplace_back(new cl_CoreNode());
    parent->AddChild(*known.back());
  }
  auto scanFor = [&parent](cl_CoreNode const* child) {
    for (int i = 0; i < parent->GetChildCnt(); ++i) {
      if (parent->GetChildAt(i) == child) return i;
    }
    return -1;
  };
  uint32_t seed = 7;
  auto next = [&seed](int below) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<uint32_t>(below));
  };
  for (int step = 0; step < 4000; ++step) {
    cl_CoreNode* some = known[static_cast<size_t>(next(static_cast<int>(known.size())))];
    switch (next(5)) {
      case 0:
        parent->RemoveChild(*some);
        break;
      case 1:
        if (!some->GetParent()) parent->AddChild(*some);
        break;
      case 2:  // to another slot of the same parent
        if (some->GetParent()) parent->SetChildAt(some, next(parent->GetChildCnt() + 2));
        break;
      case 3:  // whatever stood in the slot leaves it
        parent->SetChildAt(some, next(parent->GetChildCnt()));
        break;
      default:
        known.emplace_back(new cl_CoreNode());
        parent->AddChild(*known.back());
        break;
    }
    for (int probe = 0; probe < 4; ++probe) {
      cl_CoreNode const* child = known[static_cast<size_t>(next(static_cast<int>(known.size())))];
      ASSERT_EQ(parent->GetChildPos(child), scanFor(child)) << "step " << step;
    }
  }
}

// A wide node finds children by name and free slots without scanning; whatever the slots go
// through, the answers must stay those of a plain scan in slot order.
TEST_F(CoreTest, WideNodesAnswerAsAScanInSlotOrderWould) {
  char const* const names[] = {"Mill", "MILL", "Well", "Farm", "Inn", "Smithy", "Church", ""};
  auto scanFor = [](cl_CoreNode const& node, char const* name) {
    for (int i = 0; i < node.GetChildCnt(); ++i) {
      cl_CoreNode* child = node.GetChildAt(i);
      if (child && child->GetName() && EqualsNoCase(child->GetName(), name)) return i;
    }
    return -1;
  };
  auto firstEmpty = [](cl_CoreNode const& node) {
    for (int i = 0; i < node.GetChildCnt(); ++i) {
      if (!node.GetChildAt(i)) return i;
    }
    return node.GetChildCnt();
  };
  cl_SmartPointer<cl_CoreNode> parent(new cl_CoreNode("Parent"));
  cl_SmartPointer<cl_CoreNode> elsewhere(new cl_CoreNode("Elsewhere"));
  uint32_t seed = 12345;
  auto next = [&seed](int below) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<uint32_t>(below));
  };
  for (int step = 0; step < 3000; ++step) {
    int const count = parent->GetChildCnt();
    cl_CoreNode* some = count ? parent->GetChildAt(next(count)) : nullptr;
    switch (next(count < 40 ? 4 : 9)) {
      case 0:
      case 1: {
        int const expected = firstEmpty(*parent);
        cl_CoreNode* child = new cl_CoreNode(names[next(8)]);
        parent->AddChild(*child);
        ASSERT_EQ(parent->GetChildPos(child), expected) << "step " << step;
        break;
      }
      case 2:
        if (some) some->SetName(names[next(8)]);
        break;
      case 3:
        if (some) {  // a child moved away and back lands in the first free slot
          elsewhere->AddChild(*some);
          int const expected = firstEmpty(*parent);
          parent->AddChild(*some);
          ASSERT_EQ(parent->GetChildPos(some), expected) << "step " << step;
        }
        break;
      case 4:
      case 5:
        if (some) parent->RemoveChild(*some);
        break;
      case 6:
        parent->SetChildAt(next(2) ? new cl_CoreNode(names[next(8)]) : nullptr, next(count + 3));
        break;
      case 7:  // a child moved to another slot of the same parent, as a load links it
        if (some) parent->SetChildAt(some, next(count + 3));
        break;
      default:
        if (next(40) == 0) parent->Resize();
        if (next(400) == 0) parent->CleanUpHierarchy();
        break;
    }
    for (char const* name : names) {
      int const expected = scanFor(*parent, name);
      ASSERT_EQ(parent->GetChildPos(name), expected) << name << " at step " << step;
      ASSERT_EQ(parent->FindChild(name), expected < 0 ? nullptr : parent->GetChildAt(expected));
    }
  }
  // A trailing backslash looks for a child with the empty name; an unnamed child is never it.
  cl_SmartPointer<cl_CoreNode> top(new cl_CoreNode());
  cl_CoreNode* inner = new cl_CoreNode("Inner");
  top->AddChild(*inner);
  inner->AddChild(*new cl_CoreNode());
  cl_CoreNode* empty = new cl_CoreNode("");
  inner->AddChild(*empty);
  EXPECT_EQ(top->FindNode("Inner\\"), empty);
  EXPECT_EQ(top->FindNode("\\\\inner\\\\"), empty);
  EXPECT_EQ(top->FindNode("Inner"), inner);
}

TEST_F(CoreTest, SettingANullChildLastCutsTrailingEmptySlots) {
  struct st_Case {
    char const* slots;  // x child, - empty
    int index;
    char const* after;
  };
  st_Case const cases[] = {
      {"x-x", 2, "x"},  {"--x", 2, "-"},   {"x", 0, ""},
      {"xxx", 2, "xx"}, {"x-x", 1, "x-x"}, {"x", 3, "x"},
  };
  for (st_Case const& c : cases) {
    // Filled first and then emptied: a null child set in the last slot would cut at once.
    cl_SmartPointer<cl_CoreNode> node(new cl_CoreNode());
    int count = static_cast<int>(std::strlen(c.slots));
    for (int i = 0; i < count; ++i) node->SetChildAt(new cl_CoreNode(), i);
    for (int i = 0; i < count; ++i) {
      if (c.slots[i] == '-') node->RemoveChild(*node->GetChildAt(i));
    }
    ASSERT_EQ(node->GetChildCnt(), count);
    EXPECT_TRUE(node->SetChildAt(nullptr, c.index));
    std::string after;
    for (int i = 0; i < node->GetChildCnt(); ++i) after += node->GetChildAt(i) ? 'x' : '-';
    EXPECT_EQ(after, c.after) << c.slots << " at " << c.index;
  }
  cl_SmartPointer<cl_CoreNode> node(new cl_CoreNode());
  EXPECT_FALSE(node->SetChildAt(nullptr, -1));
  cl_CoreNode* child = new cl_CoreNode();
  EXPECT_TRUE(node->SetChildAt(child, 2));
  EXPECT_EQ(node->GetChildCnt(), 3);
  EXPECT_EQ(child->GetParent(), node.Get());
}

TEST_F(CoreTest, LinksCountTheirObjects) {
  cl_SmartPointer<cl_CoreNode> node(new cl_CoreNode("Node"));
  cl_SmartPointer<cl_CoreNode> shared(new cl_CoreNode("Shared"));
  cl_SmartPointer<cl_RootRef> plain(new cl_RootRef());
  node->AddLink(*shared);
  node->AddLink(*plain);
  node->AddLink(*shared);
  EXPECT_EQ(shared->GetRefCnt(), 3);
  EXPECT_TRUE(node->IsLink(*plain));
  EXPECT_EQ(node->FindLink("SHARED"), shared.Get());
  EXPECT_EQ(node->FindLink("Other"), nullptr);

  EXPECT_TRUE(node->RemoveLink(*shared));  // every slot that holds it
  EXPECT_EQ(shared->GetRefCnt(), 1);
  EXPECT_EQ(node->GetLinkCnt(), 3);
  EXPECT_EQ(node->GetLinkAt(0), nullptr);
  node->AddLink(*shared);  // fills the first empty slot
  EXPECT_EQ(node->GetLinkAt(0), shared.Get());

  EXPECT_FALSE(node->SetLinkAt(-1, plain));
  EXPECT_EQ(node->GetLinkCnt(), 3);
  EXPECT_EQ(node->GetLinkAt(-1), nullptr);
  EXPECT_TRUE(node->SetLinkAt(2, nullptr));  // the last slot: cut back to the last occupied
  EXPECT_EQ(node->GetLinkCnt(), 2);
  EXPECT_TRUE(node->SetLinkAt(5, plain));
  EXPECT_EQ(node->GetLinkCnt(), 6);
  EXPECT_FALSE(node->RemoveLinkAt(6));
  EXPECT_TRUE(node->RemoveLinkAt(5));
  EXPECT_EQ(node->GetLinkCnt(), 6);

  cl_SmartPointer<cl_CoreNode> copy(new cl_CoreNode());
  copy->CopyAllLinks(*node);
  EXPECT_EQ(copy->GetLinkCnt(), 6);
  EXPECT_EQ(shared->GetRefCnt(), 3);
  EXPECT_TRUE(node->RemoveAllLinks());
  EXPECT_EQ(node->GetLinkCnt(), 0);
  EXPECT_EQ(shared->GetRefCnt(), 2);
}

// Appending passes over empty slots; closing the gaps keeps the order and every count, and
// gives back only what a dropped slot held.
TEST_F(CoreTest, ResizingClosesTheGapsInOrder) {
  cl_SmartPointer<cl_CoreNode> node(new cl_CoreNode("Node"));
  cl_SmartPointer<cl_RootRef> a(new cl_RootRef()), b(new cl_RootRef()), c(new cl_RootRef());
  node->AppendLink(*a);
  node->AppendLink(*b);
  node->AppendLink(*c);
  node->RemoveLinkAt(1);
  node->AppendLink(*a);
  ASSERT_EQ(node->GetLinkCnt(), 4);
  EXPECT_EQ(node->GetLinkAt(1), nullptr);
  node->Resize();
  ASSERT_EQ(node->GetLinkCnt(), 3);
  EXPECT_EQ(node->GetLinkAt(0), a.Get());
  EXPECT_EQ(node->GetLinkAt(1), c.Get());
  EXPECT_EQ(node->GetLinkAt(2), a.Get());
  EXPECT_EQ(a->GetRefCnt(), 3);
  EXPECT_EQ(b->GetRefCnt(), 1);
  EXPECT_EQ(c->GetRefCnt(), 2);
  node->RemoveAllLinks();
  EXPECT_EQ(a->GetRefCnt(), 1);
}

TEST_F(CoreTest, LooksUpDescendantsAndAncestors) {
  cl_Service* service = Add<cl_Service>("\\Services");
  cl_SpecialService* special = Add<cl_SpecialService>("\\Services\\Special");
  cl_CoreNode* leaf = Add("\\Services\\Special\\Leaf");
  EXPECT_EQ(m_Core.GetRoot()->FindChildDepth("leaf"), leaf);
  EXPECT_EQ(m_Core.GetRoot()->FindChild("leaf"), nullptr);
  EXPECT_EQ(leaf->GetNearestAncestorByType(cl_Service::m_cs), special);
  EXPECT_EQ(leaf->GetNearestAncestorByTypeExact(cl_Service::m_cs), service);
  EXPECT_EQ(leaf->GetNearestAncestorByName("Services"), service);
  EXPECT_EQ(leaf->GetNearestAncestorByName("services"), nullptr);
  EXPECT_EQ(service->GetNearestAncestorByType(cl_Service::m_cs), nullptr);
  EXPECT_EQ(m_Core.GetRoot()->FindChild(nullptr), nullptr);
}

TEST_F(CoreTest, OutputsTheTreeWithPropertiesAndLinks) {
  cl_CoreNode* app = Add("\\App");
  cl_CoreNode* game = Add("\\App\\Game");
  app->SetValueInt("Speed", 2);
  app->SetValueString("Title", "Town");
  game->AddLink(*app);
  cl_String out;
  m_Core.OutputHierarchy(out);
  EXPECT_EQ(std::string(out),
            "\n\r"
            "\tApp\n\r"
            "\t +Speed:2.000000\n\r"
            "\t +Title:Town\n\r"
            "\t\tGame\n\r"
            "\t\t ->App\n\r");
  game->RemoveAllLinks();  // the link back to its parent would keep both alive
}

TEST_F(CoreTest, CleaningUpReleasesTheTreeButKeepsTheRoot) {
  cl_SmartPointer<cl_CoreNode> app(Add("\\App", true));
  cl_SmartPointer<cl_CoreNode> game(Add("\\App\\Game"));
  game->AddLink(*app);
  m_Core.CleanUpHierarchy();
  EXPECT_EQ(app->GetParent(), nullptr);
  EXPECT_EQ(game->GetParent(), nullptr);
  EXPECT_EQ(app->GetRefCnt(), 1);
  EXPECT_EQ(game->GetRefCnt(), 1);
  EXPECT_EQ(game->GetLinkCnt(), 1);  // slot counts stay
  EXPECT_EQ(game->GetLinkAt(0), nullptr);
  EXPECT_EQ(m_Core.GetFastPathCount(), 0);
  EXPECT_NE(m_Core.GetRoot(), nullptr);
  EXPECT_EQ(m_Core.FindNode("\\App"), nullptr);
}

// One change of the tree, and what it is, for the kept lookups' tables.
struct st_Step {
  char const* what;
  std::function<void()> change;
};

// A kept answer must be the walk's answer after every change of what the walk went through.
TEST_F(CoreTest, AKeptLookupFollowsEveryChangeOnItsPath) {
  cl_KeptNodeLookup kept("\\Net\\Lobby");
  cl_CoreNode* lobby = nullptr;
  cl_CoreNode* twin = nullptr;
  cl_CoreNode* net = nullptr;
  st_Step const steps[] = {
      {"nothing registered", [] {}},
      {"registered", [&] { lobby = Add("\\Net\\Lobby"); }},
      {"asked again", [] {}},
      {"renamed", [&] { lobby->SetName("Hall"); }},
      {"renamed back, other case", [&] { lobby->SetName("LOBBY"); }},
      {"parent renamed",
       [&] {
         net = m_Core.FindNode("\\Net");
         net->SetName("Other");
       }},
      {"parent named again", [&] { net->SetName("Net"); }},
      {"a twin after it",
       [&] {
         twin = new cl_CoreNode("Lobby");
         net->AddChild(*twin);
       }},
      {"the twin as a fast path", [&] { m_Core.RegisterFastPath(*twin); }},
      {"the fast path dropped", [&] { m_Core.UnregisterFastPath(*twin); }},
      {"the first unregistered", [&] { m_Core.UnregisterNode(*lobby); }},
      {"the twin unregistered", [&] { m_Core.UnregisterNode(*twin); }},
      {"the parent's slots resized", [&] { net->Resize(); }},
      {"registered again", [&] { lobby = Add("\\Net\\Lobby"); }},
      {"the tree cleaned up", [&] { m_Core.CleanUpHierarchy(); }},
  };
  for (st_Step const& step : steps) {
    step.change();
    EXPECT_EQ(kept.Find(), m_Core.FindNode("\\Net\\Lobby", false)) << step.what;
  }

  // Another core answers for itself.
  cl_Core other;
  cl_CoreNode* elsewhere = new cl_CoreNode();
  other.RegisterNode(*elsewhere, "\\Net\\Lobby");
  EXPECT_EQ(kept.Find(), elsewhere);
  cl_Core::SetInstance(m_Core);
  EXPECT_EQ(kept.Find(), m_Core.FindNode("\\Net\\Lobby", false));
}

// A kept child lookup must be FindChild's answer after every change of the parent's children,
// for a node outside the core's tree too, and for another parent.
TEST_F(CoreTest, AKeptChildLookupFollowsEveryChangeOfTheChildren) {
  cl_SmartPointer<cl_CoreNode> parent = new cl_CoreNode("World");
  cl_SmartPointer<cl_CoreNode> other = new cl_CoreNode("Other");
  cl_KeptChildLookup kept("Terrain");
  cl_CoreNode* ground = nullptr;
  cl_CoreNode* stone = nullptr;
  st_Step const steps[] = {
      {"no children", [] {}},
      {"another child", [&] { parent->AddChild(*(stone = new cl_CoreNode("Stone"))); }},
      {"asked again", [] {}},
      {"the child added", [&] { parent->AddChild(*(ground = new cl_CoreNode("Terrain"))); }},
      {"renamed", [&] { ground->SetName("Field"); }},
      {"the other renamed to it", [&] { stone->SetName("TERRAIN"); }},
      {"removed", [&] { parent->RemoveChild(*stone); }},
      {"renamed back", [&] { ground->SetName("Terrain"); }},
      {"slots resized", [&] { parent->Resize(); }},
  };
  for (st_Step const& step : steps) {
    step.change();
    EXPECT_EQ(kept.Find(*parent), parent->FindChild("Terrain")) << step.what;
  }
  EXPECT_EQ(kept.Find(*other), nullptr);
  other->AddChild(*new cl_CoreNode("Terrain"));
  EXPECT_EQ(kept.Find(*other), other->FindChild("Terrain"));
  EXPECT_EQ(kept.Find(*parent), ground);
}

// More searched nodes than are watched at once: the answers kept first still follow changes.
TEST_F(CoreTest, ManyKeptLookupsEachFollowTheirPath) {
  std::vector<std::string> paths;
  std::vector<std::unique_ptr<cl_KeptNodeLookup>> lookups;
  for (int i = 0; i < 80; ++i) paths.push_back("\\Group" + std::to_string(i) + "\\Item");
  for (std::string const& path : paths) {
    Add(path.c_str());
    lookups.push_back(std::make_unique<cl_KeptNodeLookup>(path.c_str()));
    EXPECT_NE(lookups.back()->Find(), nullptr) << path;
  }
  for (std::size_t i = 0; i < paths.size(); i += 7) {
    m_Core.UnregisterNode(paths[i].c_str());
    for (std::size_t j = 0; j < paths.size(); ++j)
      ASSERT_EQ(lookups[j]->Find(), m_Core.FindNode(paths[j].c_str(), false)) << paths[j];
  }
}

}  // namespace
