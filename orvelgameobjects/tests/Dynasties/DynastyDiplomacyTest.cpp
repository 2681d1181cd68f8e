// Diplomacy between dynasties: offers and the state they give, teams, favour and its decay, the
// records, and the weighted picks of target dynasties.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <utility>

#include "OrvelWorldFixture.h"
#include "RecordStream.h"
#include "WorldSavegame.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/Core.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/GLImpactHolder.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/Settlement.h"
#include "playcore/AIWeightedRandom.h"

namespace worldtest {
namespace {

class DynastyDiplomacyTest : public OrvelWorldFixture {
 protected:
  void SetUp() override {
    OrvelWorldFixture::SetUp();
    std::ifstream file(std::string(ORVELII_SOURCE_DATA_DIR) + "/db/Impacts.sql");
    std::stringstream sql;
    sql << file.rdbuf();
    MakeDatabase(sql.str());
    i_GLImpactHolder::ResetDefaultLookup();
  }
  void TearDown() override {
    i_GLImpactHolder::ResetDefaultLookup();
    OrvelWorldFixture::TearDown();
  }
  // A dynasty with a record about every dynasty made before it, and they about it.
  cl_Dynasty* NewDynasty(bool player = false) {
    auto* dynasty = yarvo::DynamicCast<cl_Dynasty>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Dynasty", nullptr)));
    EXPECT_NE(dynasty, nullptr);
    dynasty->SetPlayer(player);
    m_Dynasties.push_back(dynasty);
    for (cl_Dynasty* other : m_Dynasties) {
      other->GetDiplomacy(dynasty->GetID(), true);
      dynasty->GetDiplomacy(other->GetID(), true);
    }
    return dynasty;
  }
  // The outdoor world, where towns lie, of the class the terrain's part will bring.
  void AddTerrain() {
    m_spTerrain = yarvo::DynamicCast<playcore::cl_SimObject>(
        yarvo::cl_ClassRegistrar::CreateObject("cl_Terrain"));
    ASSERT_NE(m_spTerrain, nullptr);
    m_spTerrain->SetName("Terrain");
    m_spTerrain->SetID(m_spWorld->GetNextObjectID());
    m_spWorld->AddChild(*m_spTerrain);
  }
  std::vector<cl_Dynasty*> m_Dynasties;
  cl_SmartPointer<playcore::cl_SimObject> m_spTerrain;
};

TEST_F(DynastyDiplomacyTest, RecordsStartNeutralAndAboutItselfAllied) {
  cl_Dynasty* a = NewDynasty();
  cl_Dynasty* b = NewDynasty();
  EXPECT_EQ(a->GetDiplomacy(a->GetID(), false).favor, 100);
  EXPECT_EQ(a->GetDiplomaticState(a->GetID()), DIP_ALLIANCE);
  EXPECT_EQ(a->GetDiplomacy(b->GetID(), false).favor, 50);
  EXPECT_EQ(a->GetDiplomaticState(b->GetID()), DIP_NEUTRAL);
  // Without a record, and for a dead dynasty, a default record whose changes are lost.
  a->GetDiplomacy(999, false).favor = 3;
  EXPECT_EQ(a->FindDiplomacy(999), nullptr);
  EXPECT_EQ(a->GetDiplomacy(999, false).favor, 50);
  b->SetDead();
  EXPECT_EQ(b->GetDiplomacy(a->GetID(), true).favor, 50);
  EXPECT_EQ(b->FindDiplomacy(a->GetID()), nullptr);
  // The dead dynasty's record goes from the living's table at the next reckoning.
  a->CalcDiplomacy();
  EXPECT_EQ(a->FindDiplomacy(b->GetID()), nullptr);
  EXPECT_NE(a->FindDiplomacy(a->GetID()), nullptr);
}

// The hour's reckoning: a record for every living other (made where missing, before and after the
// ones kept), none for the dead, the rest kept as they are but for a state out of range.
TEST_F(DynastyDiplomacyTest, TheReckoningGivesEveryLivingOtherARecordAndDropsTheDead) {
  auto* first = yarvo::DynamicCast<cl_Dynasty>(
      static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Dynasty", nullptr)));
  ASSERT_NE(first, nullptr);
  cl_Dynasty* a = NewDynasty();
  cl_Dynasty* b = NewDynasty();
  cl_Dynasty* c = NewDynasty();
  cl_Dynasty* d = NewDynasty();
  auto* last = yarvo::DynamicCast<cl_Dynasty>(
      static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Dynasty", nullptr)));
  ASSERT_NE(last, nullptr);
  a->GetDiplomacy(c->GetID(), false).favor = 77;
  a->GetDiplomacy(c->GetID(), false).state = 9;
  a->GetDiplomacy(d->GetID(), false).state = DIP_FOE;
  a->GetDiplomacy(99999, true).favor = 12;  // no dynasty: left alone
  b->SetDead();
  ASSERT_EQ(a->FindDiplomacy(first->GetID()), nullptr);
  ASSERT_EQ(a->FindDiplomacy(last->GetID()), nullptr);

  a->CalcDiplomacy();
  EXPECT_EQ(a->FindDiplomacy(b->GetID()), nullptr);
  for (cl_Dynasty* made : {first, last}) {
    ASSERT_NE(a->FindDiplomacy(made->GetID()), nullptr);
    EXPECT_EQ(a->FindDiplomacy(made->GetID())->favor, 50);
    EXPECT_EQ(a->GetDiplomaticState(made->GetID()), DIP_NEUTRAL);
  }
  EXPECT_EQ(a->GetDiplomacy(c->GetID(), false).favor, 77);
  EXPECT_EQ(a->GetDiplomaticState(c->GetID()), DIP_NEUTRAL);
  EXPECT_EQ(a->GetDiplomaticState(d->GetID()), DIP_FOE);
  ASSERT_NE(a->FindDiplomacy(99999), nullptr);
  EXPECT_EQ(a->FindDiplomacy(99999)->favor, 12);
  EXPECT_EQ(a->GetDiplomacy(a->GetID(), false).favor, 100);
  // One that dies later goes at the next reckoning.
  c->SetDead();
  a->CalcDiplomacy();
  EXPECT_EQ(a->FindDiplomacy(c->GetID()), nullptr);
  EXPECT_EQ(a->GetDiplomaticState(d->GetID()), DIP_FOE);
}

// The reckoning walks only after a change that can give it work. Each step below makes one such
// change (or none); after it every living dynasty's reckoning must leave its records as the plain
// walk over the world's dynasties would, in the world as made and in one saved and loaded.
TEST_F(DynastyDiplomacyTest, TheReckoningLeavesWhatThePlainWalkLeavesAfterEveryKindOfChange) {
  using t_Records = std::map<int, std::array<int, 3>>;  // other -> favour, state, offer
  auto records = [](cl_Dynasty const& of) {
    t_Records seen;
    for (auto const& [id, record] : of.GetDiplomacyTable()) {
      if (record) seen[id] = {record->favor, record->state, record->offer};
    }
    return seen;
  };
  auto dynastiesOf = [](cl_OrvelWorld& world) {
    std::vector<cl_Dynasty*> all;
    if (auto const* list = world.GetOrvelObjectsExact(static_cast<int>(cl_Dynasty::m_cs))) {
      for (cl_OrvelObject* object : *list) all.push_back(static_cast<cl_Dynasty*>(object));
    }
    return all;
  };
  // What the walk over every other leaves: none about the dead, a record about each living one,
  // a state out of range made neutral, records about anything else kept.
  auto plainWalk = [&](cl_OrvelWorld& world, cl_Dynasty const& of) {
    t_Records expected = records(of);
    for (cl_Dynasty* other : dynastiesOf(world)) {
      if (other == &of) continue;
      if (other->IsDead()) {
        expected.erase(other->GetID());
        continue;
      }
      int& state = expected.try_emplace(other->GetID(), std::array{50, 1, 1}).first->second[1];
      if (state < DIP_FOE || state > DIP_ALLIANCE) state = DIP_NEUTRAL;
    }
    return expected;
  };
  auto reckonAll = [&](cl_OrvelWorld& world, std::string const& step) {
    for (cl_Dynasty* dynasty : dynastiesOf(world)) {
      if (dynasty->IsDead()) continue;
      t_Records const expected = plainWalk(world, *dynasty);
      dynasty->CalcDiplomacy();
      EXPECT_EQ(records(*dynasty), expected) << step << ", dynasty " << dynasty->GetID();
    }
  };
  auto bare = [&](cl_OrvelWorld& world) {
    return yarvo::DynamicCast<cl_Dynasty>(
        static_cast<cl_Root*>(world.CreateNewObject("cl_Dynasty", nullptr)));
  };
  auto about = [](cl_Dynasty* dynasty) { return dynasty->GetID(); };
  cl_GImpact const lasting(t_DiplomaticInfo::kImpactMinState, 1.0f, cl_GImpact::EN_TIME_LASTING,
                           0.0f);

  cl_Dynasty* a = NewDynasty();
  cl_Dynasty* b = NewDynasty();
  cl_Dynasty* c = NewDynasty();
  cl_Dynasty* d = NewDynasty();
  cl_Dynasty* e = NewDynasty();
  reckonAll(*m_spWorld, "the first reckoning");
  struct st_Step {
    char const* what;
    std::function<void()> change;
  } const steps[] = {
      {"nothing changed", [] {}},
      {"a state written through a record handed out",
       [&] { a->GetDiplomacy(about(c), false).state = 9; }},
      {"a state written through a record found", [&] { d->FindDiplomacy(about(a))->state = -1; }},
      {"a state set out of range", [&] { c->SetDiplomaticState(b, en_DiplomaticState(7)); }},
      {"a state forced out of range", [&] { a->ForceDiplomaticState(d, en_DiplomaticState(5)); }},
      {"a dynasty died", [&] { b->SetDead(); }},
      {"a record made about the dead one by an impact",
       [&] { a->AddDiplomacyImpact(about(b), lasting); }},
      {"a record made about the dead one by a limit's question",
       [&] { (void)c->GetMinDiplomacyState(b); }},
      {"a dynasty came without records", [&] { ASSERT_NE(bare(*m_spWorld), nullptr); }},
      {"two died at once, one came",
       [&] {
         c->SetDead();
         e->SetDead();
         ASSERT_NE(bare(*m_spWorld), nullptr);
       }},
      {"a dynasty's records cleaned up (out of the registry, it reckons all the same)",
       [&] {
         d->CleanUp();
         ASSERT_TRUE(d->Init(m_spWorld, nullptr));
         t_Records const expected = plainWalk(*m_spWorld, *d);
         d->CalcDiplomacy();
         EXPECT_EQ(records(*d), expected);
       }},
      {"and it came again", [&] { m_spWorld->Attach(d); }},
  };
  for (st_Step const& step : steps) {
    step.change();
    reckonAll(*m_spWorld, step.what);
  }

  // A loaded world: its dynasties reckon afresh, then after changes of its own.
  cl_SmartPointer<playcore::cl_SimWorld> loaded =
      worldsave::LoadWorld(worldsave::SaveWorld(*m_spWorld));
  ASSERT_NE(loaded, nullptr);
  auto* again = yarvo::DynamicCast<cl_OrvelWorld>(static_cast<cl_Root*>(loaded.Get()));
  ASSERT_NE(again, nullptr);
  reckonAll(*again, "after the load");
  reckonAll(*again, "after the load, nothing changed");
  auto* aAgain =
      yarvo::DynamicCast<cl_Dynasty>(static_cast<cl_Root*>(again->GetObjectByID(about(a))));
  ASSERT_NE(aAgain, nullptr);
  aAgain->GetDiplomacy(about(d), false).state = 4;
  reckonAll(*again, "after the load, a state written");
  aAgain->SetDead();
  reckonAll(*again, "after the load, a dynasty died");
  ASSERT_NE(bare(*again), nullptr);
  reckonAll(*again, "after the load, a dynasty came");
  loaded->Exit();
}

TEST_F(DynastyDiplomacyTest, StatesFollowOffersForceAndTeams) {
  cl_Dynasty* a = NewDynasty();
  cl_Dynasty* b = NewDynasty();
  cl_Dynasty* c = NewDynasty();
  cl_Dynasty* d = NewDynasty();

  // Alliance offered against a pact offered: the pact, both ways; each offer is kept.
  b->OfferDiplomaticState(a, DIP_NAP);
  EXPECT_EQ(a->GetDiplomaticState(b->GetID()), DIP_NEUTRAL);
  EXPECT_EQ(b->GetDiplomaticState(a->GetID()), DIP_NEUTRAL);
  a->OfferDiplomaticState(b, DIP_ALLIANCE);
  EXPECT_EQ(a->GetDiplomaticState(b->GetID()), DIP_NAP);
  EXPECT_EQ(b->GetDiplomaticState(a->GetID()), DIP_NAP);
  EXPECT_EQ(a->GetDiplomaticOffer(b->GetID()), DIP_ALLIANCE);
  EXPECT_EQ(b->GetDiplomaticOffer(a->GetID()), DIP_NAP);

  // Force sets state, offer and the band's favour both ways; never on oneself.
  EXPECT_FALSE(a->ForceDiplomaticState(a, DIP_FOE));
  EXPECT_TRUE(a->ForceDiplomaticState(c, DIP_FOE));
  for (auto [x, y] : {std::pair{a, c}, std::pair{c, a}}) {
    t_DiplomaticInfo const& record = x->GetDiplomacy(y->GetID(), false);
    EXPECT_EQ(record.state, DIP_FOE);
    EXPECT_EQ(record.offer, DIP_FOE);
    EXPECT_EQ(record.favor, 20);
  }

  // One team: allied with favour 100 for good.
  c->SetTeam(2);
  d->SetTeam(2);
  EXPECT_TRUE(c->ForceDiplomaticState(d, DIP_FOE));
  EXPECT_EQ(c->SetFavor(d, 10), 100);
  for (auto [x, y] : {std::pair{c, d}, std::pair{d, c}}) {
    EXPECT_EQ(x->GetDiplomaticState(y->GetID()), DIP_ALLIANCE);
    EXPECT_EQ(x->GetDiplomaticOffer(y->GetID()), DIP_ALLIANCE);
    EXPECT_EQ(x->GetFavor(y), 100);
  }
}

TEST_F(DynastyDiplomacyTest, CheckDynastyStateKeepsTheStateWithinItsImpactLimits) {
  cl_Dynasty* a = NewDynasty();
  cl_Dynasty* b = NewDynasty();
  a->AddDiplomacyImpact(b->GetID(), cl_GImpact(t_DiplomaticInfo::kImpactMinState, 2.0f,
                                               cl_GImpact::EN_TIME_LASTING, 0.0f));
  // Without entries any state may hold.
  a->ForceDiplomaticState(b, DIP_FOE);
  b->CheckDynastyState(a);
  EXPECT_EQ(b->GetDiplomaticState(a->GetID()), DIP_FOE);
  // At least a pact: offered both ways, so both hold it.
  a->CheckDynastyState(b);
  EXPECT_EQ(a->GetDiplomaticState(b->GetID()), DIP_NAP);
  EXPECT_EQ(b->GetDiplomaticState(a->GetID()), DIP_NAP);
  EXPECT_EQ(a->GetMaxDiplomacyState(b), DIP_ALLIANCE);
}

TEST_F(DynastyDiplomacyTest, FavourBetweenPlayersIsSetByTheirTeams) {
  cl_Dynasty* a = NewDynasty(true);
  cl_Dynasty* b = NewDynasty(true);
  cl_Dynasty* computer = NewDynasty(false);
  struct st_Case {
    int teamA, teamB, asked, favour;
  } const cases[] = {{0, 0, 90, 50}, {0, 0, 5, 50}, {1, 3, 90, 0}, {0, 3, 70, 0}};
  for (st_Case const& c : cases) {
    a->SetTeam(c.teamA);
    b->SetTeam(c.teamB);
    EXPECT_EQ(a->SetFavor(b, c.asked), c.favour);
    EXPECT_EQ(b->GetFavor(a), c.favour);
  }
  // Others are held within 0 to 100; members count for their dynasty, other objects for nobody.
  EXPECT_EQ(a->SetFavor(computer, 140), 100);
  EXPECT_EQ(computer->SetFavor(a, -4), 0);
  cl_SmartPointer<cl_Sim> sim = new cl_Sim();
  sim->SetDynasty(computer);
  EXPECT_EQ(a->GetFavor(sim), 50);
  sim->MakeDynastySim(true);
  EXPECT_EQ(a->GetFavor(sim), 0);
  EXPECT_EQ(a->SetFavor(nullptr, 10), 50);
  EXPECT_EQ(a->SetFavor(a, 10), 100);
}

TEST_F(DynastyDiplomacyTest, FavourDecaysEverySecondHourToTheBaseAndStays) {
  // One town, where neither has anything: the base is 60.
  AddTerrain();
  ASSERT_NE(m_spWorld->CreateNewObject("cl_Settlement", nullptr), nullptr);
  cl_Dynasty* low = NewDynasty();
  cl_Dynasty* high = NewDynasty();
  ASSERT_LT(low->GetID(), high->GetID());
  low->SetFavor(high, 80);
  for (int hour = 0; hour < 40; ++hour) {
    // Both dynasties' hour pings run; the pair decays once.
    low->DecayFavors(hour % 24);
    high->DecayFavors(hour % 24);
  }
  EXPECT_EQ(low->GetFavor(high), 60);
  EXPECT_EQ(high->GetFavor(low), 60);
  for (int hour = 0; hour < 10; ++hour) low->DecayFavors(hour);
  EXPECT_EQ(low->GetFavor(high), 60);
  // Below the base it does not rise.
  low->SetFavor(high, 30);
  for (int hour = 0; hour < 10; ++hour) low->DecayFavors(hour);
  EXPECT_EQ(low->GetFavor(high), 30);
}

TEST_F(DynastyDiplomacyTest, WithoutTownsFavourDecaysToThatOfStrangers) {
  cl_Dynasty* low = NewDynasty();
  cl_Dynasty* high = NewDynasty();
  low->SetFavor(high, 80);
  for (int hour = 0; hour < 80; ++hour) {
    low->DecayFavors(hour % 24);
    high->DecayFavors(hour % 24);
  }
  EXPECT_EQ(low->GetFavor(high), 50);
}

// A favour above the base sinks by one, except between players, whose teams alone set it.
TEST_F(DynastyDiplomacyTest, DecayBetweenPlayersGivesTheFavourTheirTeamsSet) {
  AddTerrain();
  ASSERT_NE(m_spWorld->CreateNewObject("cl_Settlement", nullptr), nullptr);
  struct st_Case {
    bool players;
    int teamA, teamB, favour;
  } const cases[] = {{false, 0, 0, 84}, {false, 1, 3, 84}, {true, 0, 0, 50}, {true, 1, 3, 0}};
  for (st_Case const& c : cases) {
    cl_Dynasty* low = NewDynasty(c.players);
    cl_Dynasty* high = NewDynasty(c.players);
    low->SetTeam(c.teamA);
    high->SetTeam(c.teamB);
    // An alliance forced on them gives both records its band's favour, 85.
    ASSERT_TRUE(low->ForceDiplomaticState(high, DIP_ALLIANCE));
    ASSERT_EQ(low->GetFavor(high), 85);
    low->DecayFavors(low->GetID() & 1);
    EXPECT_EQ(low->GetFavor(high), c.favour) << c.players << " " << c.teamA << " " << c.teamB;
    EXPECT_EQ(high->GetFavor(low), c.favour) << c.players << " " << c.teamA << " " << c.teamB;
  }
}

TEST_F(DynastyDiplomacyTest, VictimsWeighAtLeastOneAndPlayersMoreAtHighDifficulty) {
  m_spWorld->SetDifficulty(en_Difficulty(4));
  cl_Dynasty* hunter = NewDynasty();
  cl_Dynasty* computer = NewDynasty();
  cl_Dynasty* player = NewDynasty(true);
  m_spWorld->SetRandomSeed(5);
  cl_SmartPointer<cl_OrvelWorld> twin = new cl_OrvelWorld();
  twin->SetRandomSeed(5);
  // Weights 1.0 for the computer, 1.0 x 1.55 for the player, in ID order.
  playcore::cl_AIWeightedRandom<int> expected(-1);
  expected.SetWeight(computer->GetID(), 1.0f);
  expected.SetWeight(player->GetID(), 1.55f);
  for (int draw = 0; draw < 50; ++draw) {
    cl_Dynasty* picked = hunter->GetRandomVictim(0);
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked->GetID(), expected.GetRandom(twin.Get()));
  }
  // Favour thresholds leave out those beyond them.
  hunter->SetFavor(computer, 90);
  hunter->SetFavor(player, 20);
  for (int draw = 0; draw < 10; ++draw) {
    EXPECT_EQ(hunter->GetRandomVictim(30), player);
    EXPECT_EQ(hunter->GetRandomVictim(-40), computer);
  }
  EXPECT_EQ(hunter->GetRandomVictim(10), nullptr);
}

TEST_F(DynastyDiplomacyTest, TargetsAreTheGapsBetweenStateAndOffer) {
  cl_Dynasty* a = NewDynasty();
  cl_Dynasty* b = NewDynasty();
  NewDynasty();
  EXPECT_EQ(a->FindTargetDynasty(true), nullptr);
  a->OfferDiplomaticState(b, DIP_ALLIANCE);  // b offers neutrality: a's state stays below its offer
  EXPECT_EQ(a->FindTargetDynasty(true), b);
  EXPECT_EQ(a->FindTargetDynasty(false), nullptr);
  std::vector<cl_Dynasty*> neutral;
  EXPECT_EQ(a->GetAllDynastiesWithState(DIP_NEUTRAL, neutral), 2);
  EXPECT_EQ(neutral.size(), 2u);
}

TEST(DiplomacyRecord, RoundTripsAndReadsVersionOne) {
  // Version 2: version, favour, state and offer, then the impact holder.
  i_GLImpactHolder holder;
  holder.AddImpact(
      cl_GImpact(t_DiplomaticInfo::kImpactMinState, 1.0f, cl_GImpact::EN_TIME_LASTING, 0.0f));
  recordtest::t_Bytes const bytes = recordtest::Written([&](kernel::cl_SerializeStream& s) {
    s << int32_t{2} << int32_t{71} << int32_t{DIP_NAP} << int32_t{DIP_ALLIANCE};
    holder.Save(s);
  });
  t_DiplomaticInfo loaded;
  ASSERT_TRUE(
      recordtest::ReadFrom(bytes, [&](kernel::cl_SerializeStream& s) { return loaded.Load(s); }));
  EXPECT_EQ(loaded.favor, 71);
  EXPECT_EQ(loaded.GetImpacts().GetImpactCount(t_DiplomaticInfo::kImpactMinState), 1);
  EXPECT_EQ(recordtest::Written([&](kernel::cl_SerializeStream& s) { loaded.Save(s); }), bytes);

  // Version 1: four ints, no impacts.
  recordtest::t_Bytes const v1 = {1, 0, 0, 0, 33, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0};
  t_DiplomaticInfo old;
  ASSERT_TRUE(recordtest::ReadFrom(
      v1, [&](kernel::cl_SerializeStream& s) { return old.Load(s) && s.BytesLeft() == 0; }));
  EXPECT_EQ(old.favor, 33);
  EXPECT_EQ(old.state, DIP_FOE);
  EXPECT_EQ(old.offer, DIP_NAP);

  // A damaged impact holder fails the record, which stays as it was.
  recordtest::t_Bytes damaged(bytes.begin(), bytes.begin() + 20);
  t_DiplomaticInfo untouched;
  EXPECT_FALSE(recordtest::ReadFrom(
      damaged, [&](kernel::cl_SerializeStream& s) { return untouched.Load(s); }));
  EXPECT_EQ(untouched.favor, 50);
  // So does a record that ends inside its four ints.
  recordtest::t_Bytes const cut(v1.begin(), v1.begin() + 10);
  EXPECT_FALSE(
      recordtest::ReadFrom(cut, [&](kernel::cl_SerializeStream& s) { return untouched.Load(s); }));
  EXPECT_EQ(untouched.favor, 50);
  EXPECT_EQ(untouched.state, DIP_NEUTRAL);
}

// The records' table answers as the ordered map it replaces: 3,000 additions (most at the end, as
// dynasties are made), removals by ID and by place, additions at a found place and clearings,
// compared after each with a map of the same operations: the IDs in order, each record where it
// was, and the look-ups of IDs held and not held.
TEST(DiplomacyTable, AnswersAsAnOrderedMapOfTheSameOperations) {
  cl_DiplomacyTable table;
  std::map<int32_t, t_DiplomaticInfo*> model;
  std::minstd_rand random(12345);
  auto next = [&random](uint32_t below) { return static_cast<uint32_t>(random() % below); };
  int32_t highest = 0;
  for (int step = 0; step < 3000; ++step) {
    uint32_t const kind = next(100);
    int32_t const id = static_cast<int32_t>(next(60)) - 5;  // negative IDs too
    if (kind < 40) {
      int32_t const added = kind < 25 ? ++highest : id;  // most at the end
      std::unique_ptr<t_DiplomaticInfo>& slot = table[added];
      if (!slot) slot = std::make_unique<t_DiplomaticInfo>();
      slot->favor = step;
      model[added] = slot.get();
    } else if (kind < 55) {
      EXPECT_EQ(table.erase(id), model.erase(id)) << step;
    } else if (kind < 65) {
      auto const found = table.find(id);
      if (found != table.end()) table.erase(found);
      model.erase(id);
    } else if (kind < 80) {
      auto const at = table.lower_bound(id);
      if (at == table.end() || at->first != id) {
        auto const made = table.emplace_hint(at, id, nullptr);
        EXPECT_EQ(made->first, id);
        EXPECT_EQ(made->second, nullptr);
        model[id] = nullptr;
      }
    } else if (kind == 99) {
      table.clear();
      model.clear();
    }
    ASSERT_EQ(table.size(), model.size()) << step;
    auto walked = model.begin();
    for (auto const& [key, record] : table) {
      ASSERT_EQ(key, walked->first) << step;
      ASSERT_EQ(record.get(), walked->second) << step;
      ++walked;
    }
    for (int32_t probe = -6; probe <= highest + 1; ++probe) {
      auto const found = std::as_const(table).find(probe);
      auto const expected = model.find(probe);
      ASSERT_EQ(found == table.end(), expected == model.end()) << step << " " << probe;
      if (found != table.end()) {
        EXPECT_EQ(found->second.get(), expected->second);
      }
      auto const lower = table.lower_bound(probe);
      auto const expectedLower = model.lower_bound(probe);
      ASSERT_EQ(lower == table.end(), expectedLower == model.end()) << step << " " << probe;
      if (lower != table.end()) {
        EXPECT_EQ(lower->first, expectedLower->first);
      }
    }
  }
}

TEST(DiplomaticStates, BandMiddlesAndLabels) {
  struct st_Case {
    int state, favour;
    char const* label;
  } const cases[] = {{0, 20, "@LHostility"}, {1, 50, "@LNeutral"}, {2, 67, "@LNAP"},
                     {3, 85, "@LAlliance"},  {4, 50, "@LNeutral"}, {-1, 50, "@LNeutral"}};
  for (st_Case const& c : cases) {
    EXPECT_EQ(en_DiplomaticState2Favor(en_DiplomaticState(c.state)), c.favour) << c.state;
    EXPECT_STREQ(en_DiplomaticState2String(en_DiplomaticState(c.state)), c.label) << c.state;
  }
}

}  // namespace
}  // namespace worldtest

namespace worldtest {
namespace {

// Towns in an outdoor world, workshops of two types whose professions share a character class.
constexpr char const* kWorkshopTables = R"sql(
CREATE TABLE Professions (id INTEGER PRIMARY KEY, name TEXT, classid INTEGER);
INSERT INTO Professions VALUES (2, 'baker', 2), (3, 'smith', 2);
CREATE TABLE BuildingTypes (id INTEGER PRIMARY KEY, name TEXT, professionid INTEGER, charclassid INTEGER,
                            standardproduct INTEGER);
INSERT INTO BuildingTypes VALUES (6, 'bakery', 2, 2, 0), (7, 'smithy', 3, 2, 0);
CREATE TABLE Models (id INTEGER PRIMARY KEY, path TEXT, name TEXT);
CREATE TABLE Buildings (id INTEGER PRIMARY KEY, name TEXT, class INTEGER, type INTEGER, level INTEGER,
                        sublevel INTEGER, basepopulation INTEGER, indoorscene INTEGER, model INTEGER,
                        price INTEGER, basehp INTEGER, buildmode INTEGER, buildtime INTEGER,
                        isbuildable INTEGER, script TEXT);
INSERT INTO Buildings VALUES (10, 'Bakery1', 2, 6, 1, 0, 0, 0, 0, 0, 0, 1, 0, 1, NULL);
INSERT INTO Buildings VALUES (11, 'Bakery2', 2, 6, 2, 0, 0, 0, 0, 0, 0, 1, 0, 1, NULL);
INSERT INTO Buildings VALUES (12, 'Smithy1', 2, 7, 1, 0, 0, 0, 0, 0, 0, 1, 0, 1, NULL);
INSERT INTO Buildings VALUES (13, 'Odd', 2, 50, 1, 0, 0, 0, 0, 0, 0, 1, 0, 1, NULL);
CREATE TABLE Offices (id INTEGER PRIMARY KEY, officetype INTEGER, title TEXT, script TEXT, level INTEGER,
                      income INTEGER, voters TEXT, settlementlevel INTEGER);
)sql";
// Two offices at level 0 and one at level 1 in a town of the default level.
std::string OfficesSql() {
  std::string const level = std::to_string(static_cast<int>(EN_CITYLEVEL_KONTOR));
  return "INSERT INTO Offices VALUES (1, 1, 'Constable', '', 0, 50, '', " + level +
         ");"
         "INSERT INTO Offices VALUES (2, 2, 'Scribe', '', 0, 50, '', " +
         level +
         ");"
         "INSERT INTO Offices VALUES (3, 3, 'Mayor', '', 1, 90, '', " +
         level + ");";
}
constexpr int kBakery1 = 10, kBakery2 = 11, kSmithy1 = 12, kBeyondTheTypes = 13;

class FavourBaseTest : public DynastyDiplomacyTest {
 protected:
  void SetUp() override {
    OrvelWorldFixture::SetUp();
    MakeDatabase(kWorkshopTables + OfficesSql());
    cl_OrvelWorld::FillProductInfo();
    AddTerrain();
  }
  cl_Settlement* Town(bool kontor = false) {
    auto* town = yarvo::DynamicCast<cl_Settlement>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Settlement", nullptr)));
    EXPECT_NE(town, nullptr);
    if (town) town->SetKontor(kontor);
    return town;
  }
  void Workshop(cl_Dynasty* dynasty, cl_Settlement* town, int proto) {
    kernel::cl_PropertyHolder properties;
    properties.SetValueInt("Proto", proto);
    auto* building = yarvo::DynamicCast<cl_Building>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Building", &properties)));
    ASSERT_NE(building, nullptr);
    building->SetSettlement(town);
    dynasty->AddBuilding(*building);
  }
  void Members(cl_Dynasty* dynasty, int religion, int count) {
    for (int i = 0; i < count; ++i) {
      auto* sim = yarvo::DynamicCast<cl_Sim>(
          static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Sim", nullptr)));
      ASSERT_NE(sim, nullptr);
      sim->MakeCharacterSystem()->SetReligion(religion);
      ASSERT_TRUE(dynasty->AddMember(*sim));
    }
  }
  // A member of the dynasty holding the office at level and index of the town's tree, living
  // there or at `home`.
  void OfficeHolder(cl_Dynasty* dynasty, cl_Settlement* town, unsigned level, unsigned index,
                    cl_Settlement* home = nullptr) {
    if (!town->GetOfficeTree()) {
      kernel::cl_PropertyHolder properties;
      properties.SetValueInt("Settlement", town->GetID());
      town->SetOfficeTree(yarvo::DynamicCast<cl_OfficeTree>(
          static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_OfficeTree", &properties))));
      ASSERT_NE(town->GetOfficeTree(), nullptr);
    }
    auto* sim = yarvo::DynamicCast<cl_Sim>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Sim", nullptr)));
    ASSERT_NE(sim, nullptr);
    ASSERT_TRUE(dynasty->AddMember(*sim));
    sim->SetSettlement(home ? home : town);
    ASSERT_NE(town->GetOfficeTree()->GetOffice(level, index), nullptr);
    sim->SetOffice(town->GetOfficeTree()->GetOffice(level, index), false);
  }
  // The favour the pair settles at from 80: its base, when that is below 80.
  static int Settled(cl_Dynasty* a, cl_Dynasty* b) {
    a->SetFavor(b, 80);
    for (int hour = 0; hour < 200; ++hour) {
      a->DecayFavors(hour % 24);
      b->DecayFavors(hour % 24);
    }
    return a->GetFavor(b);
  }
};

TEST_F(FavourBaseTest, RivalryAndFaithLowerTheBaseWithinTenToNinety) {
  constexpr int kEvangelic = cl_CharacterSystem::kReligionEvangelic;
  constexpr int kCatholic = cl_CharacterSystem::kReligionCatholic;
  struct st_Case {
    char const* what;
    std::vector<int> mine, theirs;  // workshops in the first town
    std::vector<int> theirsElsewhere;
    bool kontor;
    int evangelic, catholic;  // members of the first dynasty, of the second
    int base;
  } const cases[] = {
      {"nothing in common", {}, {}, {}, false, 0, 0, 60},
      {"one type, levels 1 and 2, one class", {kBakery1}, {kBakery2}, {}, false, 0, 0, 60 - 10 - 4},
      {"one class only", {kBakery1}, {kSmithy1}, {}, false, 0, 0, 60 - 4},
      // A type beyond the rivalry's table is not counted; its class (none, 0) is.
      {"types beyond the table", {kBeyondTheTypes}, {kBeyondTheTypes}, {}, false, 0, 0, 60 - 4},
      {"other towns", {kBakery1}, {}, {kBakery2}, false, 0, 0, 60},
      {"trading posts", {kBakery1}, {kBakery2}, {}, true, 0, 0, 60},
      {"faith 3 against -3", {}, {}, {}, false, 3, 3, 30},
      {"rivalry counts 35 at most",
       {kBakery2, kBakery2, kBakery2, kBakery2},
       {kBakery2, kBakery2},
       {},
       false,
       0,
       0,
       25},
      {"never below 10",
       {kBakery2, kBakery2, kBakery2, kBakery2},
       {kBakery2, kBakery2},
       {},
       false,
       3,
       3,
       10},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.what);
    cl_Settlement* town = Town(c.kontor);
    cl_Settlement* elsewhere = Town();
    cl_Dynasty* a = NewDynasty();
    cl_Dynasty* b = NewDynasty();
    for (int proto : c.mine) Workshop(a, town, proto);
    for (int proto : c.theirs) Workshop(b, town, proto);
    for (int proto : c.theirsElsewhere) Workshop(b, elsewhere, proto);
    Members(a, kEvangelic, c.evangelic);
    Members(b, kCatholic, c.catholic);
    EXPECT_EQ(Settled(a, b), c.base) << c.what;
  }
}

// One hour decays all of a dynasty's pairs: each settles at the base of its own rivalry.
TEST_F(FavourBaseTest, EachPairOfOneDynastySettlesAtItsOwnBase) {
  cl_Settlement* town = Town();
  cl_Settlement* elsewhere = Town();
  cl_Dynasty* a = NewDynasty();
  cl_Dynasty* rival = NewDynasty();
  cl_Dynasty* far = NewDynasty();
  cl_Dynasty* smith = NewDynasty();
  Workshop(a, town, kBakery1);
  Workshop(a, elsewhere, kSmithy1);
  Workshop(rival, town, kBakery2);
  Workshop(far, Town(), kBakery2);
  Workshop(smith, elsewhere, kSmithy1);
  for (cl_Dynasty* other : {rival, far, smith}) a->SetFavor(other, 80);
  for (int hour = 0; hour < 200; ++hour) {
    for (cl_Dynasty* dynasty : {a, rival, far, smith}) dynasty->DecayFavors(hour % 24);
  }
  EXPECT_EQ(a->GetFavor(rival), 60 - 10 - 4);
  EXPECT_EQ(a->GetFavor(far), 60);
  EXPECT_EQ(a->GetFavor(smith), 60 - 8 - 4);
}

TEST_F(FavourBaseTest, OfficesInOneTownAreRivalsTheMoreWhenOfOneLevel) {
  struct st_Case {
    unsigned mine, theirs;  // office levels; the index within a level follows
    bool sameTown;
    int base;
  } const cases[] = {{0, 0, true, 60 - 10}, {0, 1, true, 60 - 3}, {0, 0, false, 60}};
  for (st_Case const& c : cases) {
    cl_Settlement* town = Town();
    cl_Settlement* other = c.sameTown ? town : Town();
    cl_Dynasty* a = NewDynasty();
    cl_Dynasty* b = NewDynasty();
    OfficeHolder(a, town, c.mine, 0);
    OfficeHolder(b, other, c.theirs, c.sameTown && c.theirs == c.mine ? 1 : 0);
    EXPECT_EQ(Settled(a, b), c.base) << c.mine << " " << c.theirs << " " << c.sameTown;
  }
}

// An office counts where its holder lives, found through the tree of its own town.
TEST_F(FavourBaseTest, AnOfficeCountsWhereItsHolderLives) {
  cl_Settlement* first = Town();
  cl_Settlement* second = Town();
  cl_Settlement* third = Town();
  cl_Settlement* gone = Town();
  cl_Dynasty* a = NewDynasty();
  OfficeHolder(a, first, 0, 0);
  OfficeHolder(a, second, 1, 0);
  struct st_Case {
    char const* what;
    cl_Settlement* town;
    unsigned level, index;
    cl_Settlement* home;
    int base;
  } const cases[] = {
      {"first town, one level", first, 0, 1, nullptr, 60 - 10},
      {"second town, another level", second, 0, 0, nullptr, 60 - 3},
      {"an office of a town that lost its tree", gone, 0, 0, first, 60},
      {"an office of the first town held from the second", first, 1, 0, second, 60 - 10},
      {"an office of a third town held from the first", third, 0, 0, first, 60 - 10},
      {"an office of the second town held from a third", second, 0, 1, third, 60},
  };
  std::vector<cl_Dynasty*> others;
  for (st_Case const& c : cases) {
    others.push_back(NewDynasty());
    OfficeHolder(others.back(), c.town, c.level, c.index, c.home);
    a->SetFavor(others.back(), 80);
  }
  gone->SetOfficeTree(nullptr);
  for (int hour = 0; hour < 200; ++hour) {
    a->DecayFavors(hour % 24);
    for (cl_Dynasty* other : others) other->DecayFavors(hour % 24);
  }
  for (size_t i = 0; i < others.size(); ++i)
    EXPECT_EQ(a->GetFavor(others[i]), cases[i].base) << cases[i].what;
}

}  // namespace
}  // namespace worldtest
