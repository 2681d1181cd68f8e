// A measure's selections, the player's answers, its targets and its commands to other objects,
// with a player's measure whose Init waits for the choice of "Chosen".
#include "MeasureFixture.h"
#include "playcore/MeasureCommands.h"
#include "playcore/MessageAliasDataHolder.h"
#include "playcore/Position.h"

namespace measuretest {
namespace {

class SelectionFixture : public RunFixture {
 protected:
  // The player's measure `id` on the sim, waiting in Init for "Chosen" with the filter given in
  // Lua ("1", "'__F(...)'", "nil").
  cl_SmartPointer<cl_Measure> Waiting(char const* filter, int id = 5,
                                      cl_MeasureSimObject* owner = nullptr) {
    Lua((std::string("choose_filter = ") + filter).c_str());
    cl_SmartPointer<cl_Measure> measure = Make(id);
    if (!owner) owner = m_spSim;
    EXPECT_TRUE(owner->StartMeasure(*measure, nullptr, 1, EN_MEASURE_DRIVER_GUI, nullptr, false));
    for (int i = 0; i < 4 && !measure->IsWaitingForSelection(); ++i) Frame();
    EXPECT_TRUE(measure->IsWaitingForSelection());
    return measure;
  }
  // A user-input command for the measure choosing `object` (null: no choice), as the relay
  // executes it on the sim; its result flag.
  bool Answer(cl_Measure& measure, yarvo::kernel::cl_Serializeable* object, bool check) {
    cl_SimUserInputCommand input;
    input.SetMeasureUniqueID(static_cast<unsigned>(measure.GetMeasureUniqueId()));
    input.SetCheck(check);
    if (object) input.GetDataHolder()->AddAlias("_SELECTION_", object, true);
    input.GetDataHolder()->SetDataFloat("Amount", 4.0f);
    m_spSim->ProcessCommand(input);
    return input.GetResult();
  }
};

TEST_F(SelectionFixture, AnswersToAFilteredSelectionAreAlwaysChecked) {
  auto adult = Runner(1, "adult", 10, 30);
  auto child = Runner(1, "child", 10, 8);
  struct {
    char const* filter;  // in Lua
  } const filters[] = {{"2"}, {"'__F((Object.Property.Age >= 16))'"}};
  for (auto const& f : filters) {
    Lua("simtrace = ''");
    auto choose = Waiting(f.filter);
    // The sender's flag says "no check"; the selection has a filter, so the receiver checks.
    EXPECT_FALSE(Answer(*choose, child, false)) << f.filter;
    EXPECT_TRUE(choose->IsWaitingForSelection()) << f.filter;
    EXPECT_EQ(choose->GetDataHolder()->GetAlias("Chosen"), nullptr) << f.filter;
    Frame();
    EXPECT_EQ(Trace(), "Choose.Init;") << f.filter;

    EXPECT_TRUE(Answer(*choose, adult, false)) << f.filter;
    EXPECT_FALSE(choose->IsWaitingForSelection());
    EXPECT_EQ(choose->GetSelectionFilterID(), -1);
    EXPECT_TRUE(choose->GetSelectionFilter().IsEmpty());
    EXPECT_EQ(choose->GetDataHolder()->GetAlias("Chosen"), adult.Get());
    EXPECT_FLOAT_EQ(choose->GetDataFloat("Amount"), 4.0f);
    Frame();
    Frame();
    EXPECT_EQ(Trace(), "Choose.Init;Choose.Chosen;Choose.Run;Choose.CleanUp;") << f.filter;
    m_spSim->StopAllMeasures();
  }
}

TEST_F(SelectionFixture, APanelsAnswerFollowsTheCommandsCheck) {
  auto sleeper = Runner(1, "sleeper", 10, 30);
  sleeper->SetTargetMode(false);
  for (bool check : {false, true}) {
    auto choose = Waiting("nil");
    EXPECT_EQ(Answer(*choose, sleeper, check), !check) << check;
    EXPECT_EQ(choose->IsWaitingForSelection(), check) << check;
    m_spSim->StopAllMeasures();
  }
  // Input for a measure that waits for nothing is taken as done and takes nothing.
  auto work = Make(1);
  ASSERT_TRUE(m_spSim->StartMeasure(*work, nullptr, 1, EN_MEASURE_DRIVER_STATE, nullptr, false));
  EXPECT_TRUE(Answer(*work, sleeper, true));
  EXPECT_FALSE(work->GetDataHolder()->HasData("Amount"));
  // Input for no measure of the sim changes nothing.
  cl_SimUserInputCommand stray;
  stray.SetMeasureUniqueID(9999);
  m_spSim->ProcessCommand(stray);
  EXPECT_TRUE(stray.GetResult());
}

TEST_F(SelectionFixture, NotifyUserInputReadsFilterTextsAndIDs) {
  auto work = Make(1);
  ASSERT_TRUE(m_spSim->StartMeasure(*work, nullptr, 1, EN_MEASURE_DRIVER_STATE, nullptr, false));
  struct {
    char const* filter;
    char const* text;
    int id;
  } const cases[] = {
      {"__F((Object.Property.Age > 1))", "__F((Object.Property.Age > 1))", -1},
      {"__f((Object.Property.Age > 1))", "__f((Object.Property.Age > 1))", -1},
      {"x__Fy", "x__Fy", -1},
      {"2", "", 2},
      {"junk", "", 0},
  };
  for (auto const& c : cases) {
    auto measure = Make(1);
    unsigned id = 0;
    EXPECT_TRUE(m_spSim->NotifyUserInput("Target", c.filter, measure, id)) << c.filter;
    EXPECT_EQ(id, 0u) << c.filter;  // not one of the sim's measures
    EXPECT_STREQ(
        measure->GetSelectionFilter().GetBuffer() ? measure->GetSelectionFilter().GetBuffer() : "",
        c.text);
    EXPECT_EQ(measure->GetSelectionFilterID(), c.id) << c.filter;
    EXPECT_STREQ(measure->GetSelectionAlias().GetBuffer(), "Target");
  }
  unsigned id = 0;
  EXPECT_TRUE(m_spSim->NotifyUserInput("Target", "3", work, id));
  EXPECT_EQ(id, static_cast<unsigned>(work->GetMeasureUniqueId()));
  EXPECT_FALSE(m_spSim->NotifyUserInput("Target", "3", nullptr, id));

  // While a selection is pending, nothing changes.
  auto choose = Waiting("1");
  EXPECT_FALSE(m_spSim->NotifyUserInput("Other", "2", choose, id));
  EXPECT_STREQ(choose->GetSelectionAlias().GetBuffer(), "Chosen");
  EXPECT_EQ(choose->GetSelectionFilterID(), 1);
}

TEST_F(SelectionFixture, TargetRequirements) {
  auto adult = Runner(1, "adult", 10, 30);
  auto child = Runner(1, "child", 10, 8);
  auto dynasty = Runner(0, "dynasty");
  auto hidden = Runner(1, "hidden", 10, 30);
  hidden->SetTargetMode(false);
  auto unwilling = Runner(1, "unwilling", 10, 30);
  unwilling->MeasureDisable(5, EN_MEASURE_DISABLE_TARGET);
  unwilling->MeasureDisable(6, EN_MEASURE_DISABLE_TARGET);
  cl_SmartPointer<cl_Position> place = new cl_Position("place");
  cl_SmartPointer<cl_CoreNode> node = new cl_CoreNode("node");

  auto choose = Waiting("nil");
  auto keeper = Runner(1, "keeper");
  m_spWorld->AttachObject(*keeper);
  auto watch = Waiting("nil", 6, keeper);  // takes targets without asking them
  struct {
    char const* what;
    cl_Measure* measure;
    char const* alias;
    int filterID;
    cl_CoreNode* candidate;
    bool valid;
  } const cases[] = {
      {"init data is never chosen", choose, "InitData", -1, adult, false},
      {"a destination: not the owner", choose, "Destination", -1, m_spSim, false},
      {"a destination of a listed kind", choose, "Destination", -1, adult, true},
      {"a place is kind 4", choose, "Destination", -1, place, true},
      {"kind 0 is not listed", choose, "Destination", -1, dynasty, false},
      {"a plain node is kind 0", choose, "Destination", -1, node, false},
      {"any other alias, the owner too", choose, "Chosen", -1, m_spSim, true},
      {"not targetable", choose, "Chosen", -1, hidden, false},
      {"does not allow the measure", choose, "Chosen", -1, unwilling, false},
      {"no target attach", watch, "Chosen", -1, unwilling, true},
      {"a filter ID", choose, "Chosen", 2, adult, true},
      {"a filter ID refusing", choose, "Chosen", 2, child, false},
      {"a filter ID below 1 is none", choose, "Chosen", 0, child, true},
  };
  for (auto const& c : cases) {
    c.measure->WaitForSelection(c.alias, c.filterID);
    EXPECT_EQ(c.measure->CheckTargetRequirements(*c.candidate), c.valid) << c.what;
  }
  choose->WaitForSelection("Chosen", -1);
  EXPECT_FALSE(choose->CheckTargetRequirements(*unwilling));
  EXPECT_STREQ(cl_FilterManager::GetErrorMessage().GetBuffer(),
               "@L_FILTER_NO_ALLOWED_+0@TKeine Zeit");
  EXPECT_TRUE(choose->CheckTargetRequirements(*adult));
  EXPECT_TRUE(cl_FilterManager::GetErrorMessage().IsEmpty());
  // A filter text sees the candidate under the selection alias and the measure's ID.
  choose->WaitForSelection("Chosen", "__F((Object.Property.Age >= 16))");
  EXPECT_TRUE(choose->CheckTargetRequirements(*adult));
  EXPECT_FALSE(choose->CheckTargetRequirements(*child));
  EXPECT_TRUE(choose->CheckTargetID(place));
  EXPECT_FALSE(choose->CheckTargetID(nullptr));
}

TEST_F(SelectionFixture, CommandsToOtherObjects) {
  auto adult = Runner(1, "adult", 10, 30);
  auto child = Runner(1, "child", 10, 8);
  m_spWorld->AttachObject(*adult);
  m_spWorld->AttachObject(*child);
  auto work = Make(1);
  ASSERT_TRUE(m_spSim->StartMeasure(*work, nullptr, 1, EN_MEASURE_DRIVER_STATE, nullptr, false));
  Frame();
  cl_SmartPointer<cl_CoreNode> node = new cl_CoreNode("node");

  EXPECT_FALSE(work->SendCommand(nullptr, "Greet", "__F((Object.Property.Age >= 16))"));
  EXPECT_FALSE(work->SendCommand(node, "Greet", 0));  // not a measure-running object
  EXPECT_FALSE(work->SendCommand(child, "Greet", "__F((Object.Property.Age >= 16))"));
  EXPECT_FALSE(work->SendCommand(child, "Greet", 2));
  EXPECT_EQ(child->GetCurrentMeasure(), nullptr);
  EXPECT_TRUE(work->SendCommand(adult, "Greet", 2));
  EXPECT_EQ(adult->GetCurrentMeasure(), work.Get());  // attached
  EXPECT_FALSE(adult->IsOwnMeasure());
  Frame();
  EXPECT_EQ(Trace(), "Work.Run;Work.Greet;");

  // Blocking: another object takes the measure; the owner and other nodes are left alone.
  EXPECT_TRUE(work->BlockChar(child));
  EXPECT_EQ(child->GetCurrentMeasure(), work.Get());
  EXPECT_TRUE(work->BlockChar(m_spSim));
  EXPECT_TRUE(work->BlockChar(node));
  child->MeasureDisable(1, EN_MEASURE_DISABLE_TARGET);
  auto other = Runner(1, "other");
  other->MeasureDisable(1, EN_MEASURE_DISABLE_TARGET);
  EXPECT_FALSE(work->BlockChar(other));

  // Leaving the measure is reported as done.
  work->AddAlias("Helper", child);
  EXPECT_TRUE(work->RemoveCommandObject(child));
  EXPECT_EQ(child->GetCurrentMeasure(), nullptr);
  EXPECT_EQ(work->GetAlias("Helper"), nullptr);
  EXPECT_FALSE(work->RemoveCommandObject(nullptr));

  // Clean-up objects are told once each.
  work->AddToMeasureCleanUp(adult);
  work->AddToMeasureCleanUp(adult);
  work->AddToMeasureCleanUp(nullptr);
  m_spSim->StopMeasure();
  EXPECT_EQ(adult->m_CleanUps, 1);
}

}  // namespace
}  // namespace measuretest
