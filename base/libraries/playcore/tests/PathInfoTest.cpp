/*
 * Tests the terrain type infos a path finder makes from bitmap and collision files and hands out
 * by number. Each test writes small input files, lets m_pFinder create infos from them, and checks
 * the answers against values worked out by hand or by a parallel model. Covered are the
 * transitions that tie two infos together, lookups by identifier while infos come and go, the
 * judging of positions by cell type and preference pattern, and the random choice of locators. The
 * last test also switches on the process-wide sync logger, which it turns off and resets at its
 * end.
 */
#include <map>

#include "PathFixture.h"
#include "playcore/PathTerrainTypeInfo.h"
#include "playcore/PathTerrainTypePreferencePattern.h"
#include "playcore/PathTesting.h"
#include "services/Log.h"
#include "services/Random.h"
#include "services/SyncLogger.h"

namespace pathtest {
namespace {

using Infos = PathWorld;
using yarvo::kernel::cl_String;

TEST_F(Infos, TransitionsLinkBothMapsAndComeOffTogether) {
  WriteBitmap("a.bmp", 10, 10, std::vector<unsigned char>(100, 1));
  cl_PathTerrainTypeInfo* one = m_pFinder->CreateTerrainTypeInfo("BITMAPa.bmp", 1);
  cl_PathTerrainTypeInfo* two = m_pFinder->CreateTerrainTypeInfo("BITMAPa.bmp", 2);
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(one->GetMap(), two->GetMap());  // one map per name
  EXPECT_EQ(m_pFinder->CreateTerrainTypeInfo("BITMAPnone.bmp", 3), nullptr);
  // The creation for 3 has just failed, so a transition towards 3 has no partner info and is
  // refused.
  EXPECT_FALSE(one->AddTransition({1, 0, 2}, 3, {0, 0, 0}));

  // Counts the links in the graph of transition nodes, which has to stay in step with the stored
  // transition points.
  auto links = [](cl_PathTerrainTypeInfo* from, cl_PathTerrainTypeInfo* to) {
    return from->GetTransitionNode()->CountLinksTo(to->GetTransitionNode());
  };
  ASSERT_TRUE(one->AddTransition({1, 0, 2}, 2, {7, 0, 8}));
  ASSERT_EQ(one->GetTransitions().size(), 1u);
  // A stored point holds the own x and z, the partner's identifier, then the partner's x and z:
  // {1, 0, 2} towards {7, 0, 8} on info 2 gives 1, 2, 2, 7, 8. The partner stores the mirror
  // image.
  auto const& point = one->GetTransitions().begin()->second;
  EXPECT_EQ(point, (cl_PathTerrainTypeInfo::st_TransitionPoint{1, 2, 2, 7, 8}));
  EXPECT_EQ(two->GetTransitions().begin()->second,
            (cl_PathTerrainTypeInfo::st_TransitionPoint{7, 8, 1, 1, 2}));
  EXPECT_EQ(links(one, two), 1);
  EXPECT_EQ(links(two, one), 1);
  // The same transition twice is stored twice; one removal takes both, on both sides.
  ASSERT_TRUE(one->AddTransition({1, 0, 2}, 2, {7, 0, 8}));
  EXPECT_EQ(two->GetTransitions().size(), 2u);
  EXPECT_TRUE(one->RemoveTransition({1, 0, 2}, 2, {7, 0, 8}));
  EXPECT_TRUE(one->GetTransitions().empty());
  EXPECT_TRUE(two->GetTransitions().empty());
  EXPECT_EQ(links(one, two) + links(two, one), 0);

  // Points to a map whose info is gone stay.
  ASSERT_TRUE(one->AddTransition({1, 0, 2}, 2, {7, 0, 8}));
  EXPECT_TRUE(yarvo::playcore::st_PathGridTesting::RemoveTerrainTypeInfo(*m_pFinder, 2));
  one->RemoveAllTransitions();
  EXPECT_EQ(one->GetTransitions().size(), 1u);
}

// The finder keeps its last answer for an info and for a pattern: each change of the infos (one
// made, made in the place of another, failed in its place, removed, all cleaned up) is seen by
// the very next lookup of that identifier, a miss kept before as well.
TEST_F(Infos, LookupsFollowEveryChangeOfTheInfos) {
  WriteBitmap("a.bmp", 4, 4, std::vector<unsigned char>(16, 1));
  // Serves as the model: a failed creation erases the entry too, since the info that held the
  // number before is gone even when its replacement can't be made.
  std::map<int, cl_PathTerrainTypeInfo*> infos;  // what a lookup in the finder's table answers
  struct {
    char const* step;
    int id;
    char const* file;  // made from this file, removed for null
  } const steps[] = {{"made 1", 1, "BITMAPa.bmp"},       {"made 2", 2, "BITMAPa.bmp"},
                     {"made 1 again", 1, "BITMAPa.bmp"}, {"removed 2", 2, nullptr},
                     {"made 3", 3, "BITMAPa.bmp"},       {"failed in 3's place", 3, "BITMAPx.bmp"},
                     {"removed 1", 1, nullptr},          {"made 2 again", 2, "BITMAPa.bmp"}};
  for (auto const& step : steps) {
    m_pFinder->GetTerrainTypeInfo(step.id);  // kept before the change
    if (step.file) {
      cl_PathTerrainTypeInfo* made = m_pFinder->CreateTerrainTypeInfo(step.file, step.id);
      if (made)
        infos[step.id] = made;
      else
        infos.erase(step.id);
    } else {
      ASSERT_TRUE(yarvo::playcore::st_PathGridTesting::RemoveTerrainTypeInfo(*m_pFinder, step.id));
      infos.erase(step.id);
    }
    // The changed identifier comes first, so that a stale kept answer would show, and again last,
    // after lookups of other identifiers have come between.
    for (int id : {step.id, 1, 2, 3, step.id}) {
      auto const found = infos.find(id);
      cl_PathTerrainTypeInfo* const info = found == infos.end() ? nullptr : found->second;
      ASSERT_EQ(m_pFinder->GetTerrainTypeInfo(id), info) << step.step << ", info " << id;
      ASSERT_EQ(m_pFinder->GetMap(id), info ? info->GetMap() : nullptr) << step.step;
    }
  }
  cl_PathTerrainTypePreferencePattern* pattern = m_pFinder->GetPrefPattern(4);
  pattern->SetFactor(1, 2.0f);
  // Asking for 5 displaces 4 as the last pattern asked for; 4 must still yield the same object
  // afterwards.
  EXPECT_EQ(m_pFinder->GetPrefPattern(5)->GetID(), 5);
  EXPECT_EQ(m_pFinder->GetPrefPattern(4), pattern);
  // Makes info 2 the kept answer just before the clean-up, and the loop below asks for 2 first.
  ASSERT_EQ(m_pFinder->GetTerrainTypeInfo(2), infos[2]);
  m_pFinder->CleanUp();
  for (int id : {2, 1, 3}) EXPECT_EQ(m_pFinder->GetTerrainTypeInfo(id), nullptr) << id;
  // The patterns went with the clean-up: the one asked again is made anew, without factors.
  EXPECT_EQ(m_pFinder->GetPrefPattern(4)->GetNumberOfValues(), 0);
}

TEST_F(Infos, PositionTypesFactorsAndValidity) {
  WriteBitmap("t.bmp", 4, 1, {12, 17, 18, 5});
  cl_PathTerrainTypeInfo* info = m_pFinder->CreateTerrainTypeInfo("BITMAPt.bmp", 1);
  ASSERT_NE(info, nullptr);
  // Type 5 gets a factor that is returned as it stands but is too high for a valid position. Types
  // 12 and 18 get none and answer 6666, also invalid.
  m_pFinder->GetPrefPattern(0)->SetFactor(5, 150.0f);
  m_pFinder->GetPrefPattern(0)->SetFactor(17, 1.0f);
  struct st_Case {
    float x;
    en_PosType type;
    bool valid;
    float factor;
  } const cases[] = {{0, EN_POSTYPE_NONE, false, 6666.0f},
                     {1, EN_POSTYPE_GROUND, true, 1.0f},
                     {2, EN_POSTYPE_WATER, false, 6666.0f},
                     {3, EN_POSTYPE_GROUND, false, 150.0f}};
  for (auto const& c : cases) {
    cl_Vector3 const at(c.x, 0, 0);
    EXPECT_EQ(info->GetPositionType(at), c.type) << c.x;
    EXPECT_EQ(info->IsPositionValid(at, 0), c.valid) << c.x;
    EXPECT_EQ(info->GetFactor(at, 0), c.factor) << c.x;
  }
  // Left of the map there is no cell, hence no position type.
  EXPECT_EQ(info->GetPositionType({-5, 0, 0}), EN_POSTYPE_NONE);
}

TEST_F(Infos, StrollLocatorsAreDrawnFromTheWorldsGenerator) {
  st_Cmf file;
  // Numbers 3 and 5 are left out, so that some draws hit a locator that doesn't exist.
  for (char const* name : {"Stroll1", "Stroll2", "Stroll4"}) file.Record(1, file.Locator(name, {}));
  WriteBytes(m_Root / "park.cmf", file.Bytes());
  st_Cmf single;
  single.Record(1, single.Locator("Bench", {}));
  WriteBytes(m_Root / "bench.cmf", single.Bytes());
  cl_PathTerrainTypeInfo* park = m_pFinder->CreateTerrainTypeInfo("park.cmf", 1);
  cl_PathTerrainTypeInfo* bench = m_pFinder->CreateTerrainTypeInfo("bench.cmf", 2);
  ASSERT_NE(park, nullptr);
  ASSERT_NE(bench, nullptr);

  yarvo::services::cl_SyncLogger* sync = yarvo::services::cl_SyncLogger::GetInstance();
  sync->Reset();
  yarvo::services::cl_SyncLogger::SetGlobalActive(true);
  sync->SetActive(true);
  // The same seed goes to the local generator below; the two agree only while both make the same
  // number of draws in the same order.
  m_spWorld->SetRandomSeed(1234);
  EXPECT_STREQ(bench->GetLocator(nullptr)->GetName(), "bench");  // one locator: no draw
  EXPECT_EQ(sync->GetLastID(), 0);
  yarvo::services::cl_Random same(1234);
  for (int i = 0; i < 20; ++i) {
    int const first = same.Rand(5) + 1;
    // The second draw happens only after a first of 3 or 5, and 0 stands for no second draw. A
    // first of 4 gives stroll4 at once; 5 then 2 gives stroll2; 3 then 3 misses again, and the
    // answer is null.
    int const second = first == 3 || first == 5 ? same.Rand(3) + 1 : 0;
    int const drawn = second ? second : first;
    cl_Position const* found = park->GetLocator(nullptr);
    if (drawn == 3) {
      EXPECT_EQ(found, nullptr) << i;
    } else {
      ASSERT_NE(found, nullptr) << i;
      EXPECT_EQ(std::string(found->GetName()), "stroll" + std::to_string(drawn)) << i;
    }
  }
  // Twenty calls log at least one draw each; the repeated draws come on top.
  EXPECT_GE(sync->GetLastID(), 20);
  int type = 0, value = 0, line = 0;
  char const* source = nullptr;
  ASSERT_TRUE(sync->GetLog(1, type, value, source, line));
  EXPECT_EQ(type, 1);
  EXPECT_NE(std::string(source).find("PathTerrainTypeInfo"), std::string::npos);
  yarvo::services::cl_SyncLogger::SetGlobalActive(false);
  sync->SetActive(false);
  sync->Reset();
}

}  // namespace
}  // namespace pathtest
