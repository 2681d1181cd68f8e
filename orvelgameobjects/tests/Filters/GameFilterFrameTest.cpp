// The frame of the game's filter operations: the shared test loop under each rule of the not
// flag, the early results and rejection texts of searches on the sample world, and the
// developer's total-control switch.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "../../SourceCode/Filters/GameFilter.h"
#include "GameFilterFixture.h"
#include "kernel/ClassRegistrar.h"
#include "playcore/SimObject.h"

namespace gamefiltertest {
namespace {

using orvelgameobjects::gamefilter::en_NotRule;
using orvelgameobjects::gamefilter::en_Verdict;

// Candidates of the operation's kind are simulation objects ("pass" or "fail"), "other" is a node
// of another kind, and the list has one empty slot.
TEST(GameFilterFrame, TestLoopFollowsTheRuleOfTheNotFlag) {
  struct {
    en_NotRule rule;
    bool notFlag;
    Names kept;
  } const cases[] = {
      {en_NotRule::EN_STANDARD, false, {"pass"}},
      {en_NotRule::EN_STANDARD, true, {"fail", "other"}},
      {en_NotRule::EN_OTHERS_KEPT, false, {"pass", "other"}},
      {en_NotRule::EN_OTHERS_KEPT, true, {"fail", "other"}},
      {en_NotRule::EN_OTHERS_REMOVED, false, {"pass"}},
      {en_NotRule::EN_OTHERS_REMOVED, true, {"fail"}},
      {en_NotRule::EN_OTHERS_PASS, false, {"pass", "other"}},
      {en_NotRule::EN_OTHERS_PASS, true, {"fail"}},
      {en_NotRule::EN_NO_NOT_OTHERS_KEPT, false, {"pass", "other"}},
      {en_NotRule::EN_NO_NOT_OTHERS_KEPT, true, {"pass", "other"}},
      {en_NotRule::EN_NO_NOT_OTHERS_REMOVED, false, {"pass"}},
      {en_NotRule::EN_NO_NOT_OTHERS_REMOVED, true, {"pass"}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.rule));
    SCOPED_TRACE(c.notFlag ? "NOT" : "no NOT");
    cl_SmartPointer<playcore::cl_SimObject> pass = new playcore::cl_SimObject();
    cl_SmartPointer<playcore::cl_SimObject> fail = new playcore::cl_SimObject();
    cl_SmartPointer<kernel::cl_CoreNode> other = new kernel::cl_CoreNode("other");
    pass->SetName("pass");
    fail->SetName("fail");
    cl_SmartPointer<kernel::cl_CoreNode> list = new kernel::cl_CoreNode();
    list->SetLinkAt(0, pass);
    list->SetLinkAt(2, fail);  // slot 1 stays empty
    list->SetLinkAt(3, other);
    int judged = 0;
    Names removed;
    int const left = orvelgameobjects::gamefilter::RunTest(
        *list, c.rule, c.notFlag,
        [&](cl_RootRef& candidate) {
          ++judged;
          return orvelgameobjects::gamefilter::JudgeAs<playcore::cl_SimObject>(
              candidate, [](playcore::cl_SimObject& object) {
                return std::string(object.GetName()) == "pass";
              });
        },
        [&](cl_RootRef& candidate, en_Verdict) {
          removed.push_back(static_cast<kernel::cl_CoreNode&>(candidate).GetName());
        });
    Names kept;
    for (int i = 0; i < list->GetLinkCnt(); ++i) {
      auto* node = yarvo::DynamicCast<kernel::cl_CoreNode>(list->GetLinkAt(i));
      ASSERT_NE(node, nullptr) << "no gap is left";
      kept.push_back(node->GetName());
    }
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(left, static_cast<int>(c.kept.size()));
    EXPECT_EQ(judged, 3) << "the empty slot is never judged";
    EXPECT_EQ(removed.size() + kept.size(), 3u) << "each removal is announced once";
  }
}

class GameFilterSearch : public GameFilterFixture {
 protected:
  void SetUp() override {
    GameFilterFixture::SetUp();
    if (HasFatalFailure()) return;
    m_pHouse = House(true);
    m_pAnna = Person("Anna", 30, 1, m_pHouse, true);
    m_pBert = Person("Bert", 12, 0, m_pHouse, true);
    m_pCarl = Person("Carl", 40, 0);
    for (cl_Sim* sim : {m_pAnna, m_pBert, m_pCarl}) Candidate(sim);
  }
  // A fresh operation of the class, as the filter language makes it.
  static cl_SmartPointer<playcore::i_FilterOperation> Make(char const* name) {
    return yarvo::DynamicCast<playcore::i_FilterOperation>(cl_ClassRegistrar::CreateObject(name));
  }

  cl_Dynasty* m_pHouse = nullptr;
  cl_Sim* m_pAnna = nullptr;
  cl_Sim* m_pBert = nullptr;
  cl_Sim* m_pCarl = nullptr;
};

TEST_F(GameFilterSearch, ZeroEndsAnAndTermAndMinusOneEndsAnyTerm) {
  // No "Owner": IsMyLover gives 0 and leaves its list as it was, WillFollow without its
  // leader gives -1. In an OR group a 0 does not end the search: the group joins what each
  // member's copy keeps, here the whole untouched copy. HasSameReligion without its alias
  // empties its copy, so its member adds nothing.
  struct {
    char const* words;
    Names found;
  } const cases[] = {
      {"(Object.IsDynastySim)", {"Anna", "Bert"}},
      {"(Object.IsDynastySim) AND (Object.IsMyLover)", {}},
      {"(Object.IsMyLover) AND (Object.IsDynastySim)", {}},
      {"(Object.IsMyLover) OR (Object.IsDynastySim)", {"Anna", "Bert", "Carl"}},
      {"(Object.IsDynastySim) OR (Object.HasSameReligion(Other))", {"Anna", "Bert"}},
      {"(Object.HasSameReligion(Other)) OR (Object.IsDynastySim)", {"Anna", "Bert"}},
      {"(Object.HasSameReligion(Other)) OR (Object.IsMarried)", {}},
      {"(Object.WillFollow(Leader)) OR (Object.IsDynastySim)", {}},
      {"(Object.IsDynastySim) OR (Object.WillFollow(Leader))", {}},
      {"(Object.IsDynastySim) AND (Object.WillFollow(Leader))", {}},
  };
  for (auto const& c : cases) {
    std::string const text = std::string("__F(") + c.words + ")";
    int count = -2;
    EXPECT_EQ(Found(text, &count), c.found) << text;
    EXPECT_EQ(count, static_cast<int>(c.found.size())) << text;
  }
}

TEST_F(GameFilterSearch, RejectionTextIsTheLastOneSetDuringTheSearch) {
  // IsDynastySim refuses Carl, then MinAge refuses Bert.
  EXPECT_EQ(Found("__F((Object.IsDynastySim) AND (Object.MinAge(16)))"), Names{"Anna"});
  EXPECT_EQ(Refusal(), "@L_FILTER_TOO_YOUNG_+0@Tzu jung");
  EXPECT_TRUE(std::regex_match(Refusal(), std::regex("@L_FILTER_[A-Z_]+_\\+0@T.+")));
  EXPECT_EQ(Found("__F((Object.MinAge(16)) AND (Object.IsDynastySim))"), Names{"Anna"});
  EXPECT_EQ(Refusal(), "@L_FILTER_IS_DYNASTY_SIM_+0@TKein Dynastiecharakter");
  // A search that refuses nobody, and one that refuses without a text, leave it empty.
  EXPECT_EQ(Found("__F((Object.MinAge(5)))"), (Names{"Anna", "Bert", "Carl"}));
  EXPECT_EQ(Refusal(), "");
  EXPECT_EQ(Found("__F((Object.IsMarried))"), Names{});
  EXPECT_EQ(Refusal(), "");
}

TEST_F(GameFilterSearch, CandidateLinkedTwiceGoesFromBothSlots) {
  cl_SmartPointer<kernel::cl_CoreNode> list = new kernel::cl_CoreNode();
  for (cl_Sim* sim : {m_pCarl, m_pAnna, m_pCarl}) list->AppendLink(*sim);
  auto operation = Make("cl_GFIsDynastySim");
  ASSERT_NE(operation, nullptr);
  EXPECT_EQ(operation->Apply(m_spWorld, list), 1);
  ASSERT_EQ(list->GetLinkCnt(), 1);
  EXPECT_EQ(list->GetLinkAt(0), m_pAnna);
  // Kept twice when it passes.
  list->AppendLink(*m_pAnna);
  EXPECT_EQ(operation->Apply(m_spWorld, list), 2);
}

// While the switch is on, the control tests return the count at once: the list is untouched
// (its gap included) and no text is set.
TEST_F(GameFilterSearch, TotalControlPassesTheControlTests) {
  cl_OrvelWorld::s_bPlayerHasTotalControl = true;
  for (char const* name :
       {"cl_GFCanBeControlled", "cl_GFCanBeFullyControlled", "cl_GFCanBeControlledInCutscene",
        "cl_GFIsInventoryVisible", "cl_GFBelongsToMe"}) {
    for (bool negated : {false, true}) {
      SCOPED_TRACE(name);
      SCOPED_TRACE(negated ? "NOT" : "no NOT");
      auto operation = Make(name);
      ASSERT_NE(operation, nullptr);
      operation->SetNotOperation(negated);
      cl_SmartPointer<kernel::cl_CoreNode> list = new kernel::cl_CoreNode();
      list->SetLinkAt(0, m_pCarl);
      list->SetLinkAt(2, m_pAnna);
      playcore::cl_FilterManager::ClearErrorMessage();
      int const expected = negated && std::string(name) == "cl_GFBelongsToMe" ? 0 : 3;
      EXPECT_EQ(operation->Apply(m_spWorld, list), expected);
      EXPECT_EQ(list->GetLinkCnt(), 3);
      EXPECT_EQ(list->GetLinkAt(0), m_pCarl);
      EXPECT_EQ(Refusal(), "");
    }
  }
  // Through a search, Carl (no dynasty) is controllable and the player's own.
  EXPECT_EQ(Found("__F((Object.CanBeControlled) AND (Object.BelongsToMe))"),
            (Names{"Anna", "Bert", "Carl"}));
  EXPECT_EQ(Found("__F(NOT (Object.BelongsToMe))"), Names{});
  cl_OrvelWorld::s_bPlayerHasTotalControl = false;
  Alias("Dynasty", m_pHouse);
  EXPECT_EQ(Found("__F((Object.CanBeControlled))"), (Names{"Anna", "Bert"}));
  EXPECT_EQ(Refusal(), "@L_FILTER_NOT_CAN_BE_CONTROLLED_+0@TKeine eigene Einheit");
}

}  // namespace
}  // namespace gamefiltertest
