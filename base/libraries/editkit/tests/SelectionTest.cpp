// The selection's announcements (only on a change) and the creation rules the tool declares.
#include <string>
#include <vector>

#include "ToolFixture.h"
#include "editkit/ObjectCreationHelper.h"
#include "editkit/Selection.h"
#include "playcore/EventDispatcher.h"
#include "services/Log.h"

using namespace tooltest;
using yarvo::editkit::cl_ObjectCreationHelper;
using yarvo::editkit::cl_Selection;
using yarvo::kernel::cl_String;

namespace {

// The game-object classes the rules name, as plain nodes registered under their names.
template <int Kind>
class tc_StandIn : public cl_CoreNode {
 public:
  // One struct per Kind: the number has no meaning beyond making two distinct classes out of the
  // same code, each with its own class name.
  static yarvo::st_ObjectCreateStruct ms_cs;
  static yarvo::cl_Root* Make() { return new tc_StandIn(); }
  // Without this override the node would report the struct of its base, and rules that go by exact
  // class could not tell a terrain from a settlement.
  yarvo::st_ObjectCreateStruct* GetCreateStruct() const override { return &ms_cs; }
};
using cl_Terrain = tc_StandIn<0>;
using cl_Settlement = tc_StandIn<1>;
// The specialisation supplies the class name and factory for this Kind; the general template
// declares ms_cs but defines none, so another Kind would need its own definition to link.
template <>
yarvo::st_ObjectCreateStruct cl_Terrain::ms_cs("cl_Terrain", &cl_Terrain::Make, &cl_CoreNode::m_cs,
                                               0);
template <>
yarvo::st_ObjectCreateStruct cl_Settlement::ms_cs("cl_Settlement", &cl_Settlement::Make,
                                                  &cl_CoreNode::m_cs, 0);

std::vector<std::string> Strings(std::vector<cl_String> const& texts) {
  std::vector<std::string> out;
  // A string without a buffer becomes an empty one, since building a std::string from a null
  // pointer is undefined.
  for (cl_String const& text : texts) out.emplace_back(text.GetBuffer() ? text.GetBuffer() : "");
  return out;
}

}  // namespace

TEST_F(ToolTest, SelectionAnnouncesOnlyChanges) {
  RunWithTool([](cl_TestGame& game, cl_Tool& tool) {
    auto* selection = yarvo::DynamicCast<cl_Selection>(tool.FindChild("Selection"));
    ASSERT_TRUE(selection);
    auto* events = game.GetEventDispatcher();
    // The running game may have queued events already, so announcements are counted from here.
    int const before = events->GetQueueSize();
    cl_SmartPointer<cl_CoreNode> a = new cl_CoreNode("A");
    cl_SmartPointer<cl_CoreNode> b = new cl_CoreNode("B");
    cl_SmartPointer<cl_CoreNode> stranger = new cl_CoreNode("Stranger");

    // The numbers are running totals, so the steps depend on their order. Adding A and B queues
    // one event each; the stranger was never added, so its removal fails silently. "remove all"
    // drops the last link with one event, and repeating it still succeeds but queues none.
    struct {
      char const* m_Step;
      bool m_Result;
      int m_Events;  // announcements so far
      int m_Links;
    } const steps[] = {
        {"add A", true, 1, 1},    {"add B", true, 2, 2},      {"remove stranger", false, 2, 2},
        {"remove A", true, 3, 1}, {"remove all", true, 4, 0}, {"remove all again", true, 4, 0},
    };
    for (auto const& step : steps) {
      std::string const name = step.m_Step;
      bool result = false;
      if (name == "add A") result = selection->AddObject(*a);
      if (name == "add B") result = selection->AddObject(*b);
      if (name == "remove stranger") result = selection->RemoveObject(*stranger);
      if (name == "remove A") result = selection->RemoveObject(*a);
      // A prefix test, so that both "remove all" steps take this branch.
      if (name.rfind("remove all", 0) == 0) result = selection->RemoveAllObjects();
      EXPECT_EQ(result, step.m_Result) << name;
      EXPECT_EQ(events->GetQueueSize() - before, step.m_Events) << name;
      EXPECT_EQ(selection->GetLinkCnt(), step.m_Links) << name;
    }
  });
}

TEST_F(ToolTest, CreationRulesOfTheToolAnswerByExactClass) {
  RunWithTool([](cl_TestGame&, cl_Tool& tool) {
    auto* helper = yarvo::DynamicCast<cl_ObjectCreationHelper>(tool.FindChild("ObjectHelper"));
    ASSERT_TRUE(helper);
    cl_SmartPointer<cl_CoreNode> terrain = new cl_Terrain();
    cl_SmartPointer<cl_CoreNode> settlement = new cl_Settlement();

    std::vector<cl_String> classes;
    EXPECT_EQ(helper->GetPossibleChildClasses(terrain, classes), 1);
    EXPECT_EQ(Strings(classes), (std::vector<std::string>{"cl_Settlement"}));
    EXPECT_EQ(helper->GetPossibleChildClasses(settlement, classes), 0);
    EXPECT_EQ(helper->GetPossibleChildClasses(nullptr, classes), 0);
    // Three calls shared this vector and it still holds one name: the two answers of 0 neither
    // added to it nor emptied it.
    EXPECT_EQ(classes.size(), 1u);

    // The standard callback makes the child by class name and hangs it below the parent.
    cl_CoreNode* made = helper->CreateChild(terrain, "cl_Settlement", nullptr);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetParent(), terrain.Get());
    EXPECT_STREQ(made->GetCreateStruct()->m_ClassName, "cl_Settlement");

    yarvo::services::cl_LogCapture capture;
    // Attached just around the two failing calls, so the records hold nothing from the steps
    // before, and detached while the local capture still exists.
    yarvo::services::cl_LogSystem::GetInstance()->Attach(&capture);
    // The terrain has a rule but not for this child, which is logged. The settlement has no rule
    // at all and fails without a line, hence the single record.
    EXPECT_FALSE(helper->CreateChild(terrain, "cl_Dynasty", nullptr));
    EXPECT_FALSE(helper->CreateChild(settlement, "cl_Dynasty", nullptr));
    yarvo::services::cl_LogSystem::GetInstance()->Detach(&capture);
    auto const records = capture.GetRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NE(records[0].m_Text.find("#w ObjectCreationHelper : child classname not found. "
                                     "parent cl_Terrain, child: cl_Dynasty"),
              std::string::npos)
        << records[0].m_Text;
  });
}
