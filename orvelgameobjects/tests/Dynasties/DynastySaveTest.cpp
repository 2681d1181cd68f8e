// The dynasty's savegame record: the current version round-trips byte for byte through a fresh
// world, the records older builds wrote load as their versions say, and a damaged record fails
// whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DynastyFixture.h"
#include "WorldSavegame.h"
#include "os/ByteOrder.h"
#include "orvelgameobjects/SimMemory.h"
#include "playcore/AIStrategy.h"

namespace dynastytest {
namespace {

// What the old records below hold.
constexpr float kMoney = 1234.5f;
constexpr int kTitle = 5;
constexpr int kPending = 4;
constexpr float kDayStart = 77.0f;
constexpr int kGrant = 6;
constexpr int kTeam = 2;
constexpr int kDeath = 4;
constexpr int kSettlement = 41;

// A dynasty that writes the record of an older class version, as builds of that version did; the
// game object's part comes from the game object's own Save.
class cl_OldDynasty : public cl_Dynasty {
  YARVO_DECLARE_CLASS()

 public:
  // How the record is damaged.
  enum en_Damage { EN_NONE, EN_NEGATIVE_DIPLOMACY, EN_FAMILY_PAST_THE_END };

  char const* NameOfClass() const override { return "cl_OldDynasty"; }
  char const* NameOfBaseClass() const override { return "cl_Dynasty"; }

  static void Int(kernel::cl_SerializeStream& stream, int32_t value) { stream << value; }
  static void Capital(kernel::cl_SerializeStream& stream, int base) {
    stream << int32_t{32};
    unsigned char bytes[32];
    for (int i = 0; i < 8; ++i)
      platform::os::PutLE32(bytes + i * 4, static_cast<uint32_t>(base + i));
    stream.WriteBuffer(bytes, 32);
  }
  static int StatisticsFloats(unsigned v) {
    return 4 + (v >= 13 ? 1 : 0) + 20 + (v >= 14 ? 7 : 0) + (v >= 20 ? 2 : 0);
  }

  bool Save(kernel::cl_SerializeStream& stream) override {
    if (!cl_OrvelObject::Save(stream)) return false;
    unsigned const v = ms_Version;
    stream << true << false << true;  // initialised, player, computer
    if (v >= 6) stream << false;      // dead
    stream << false;                  // shadow
    Int(stream, 9);                   // flag number
    stream << kMoney;
    Int(stream, 9);  // colour number
    stream << 0.25f << 0.5f << 0.75f << 1.0f;
    playcore::cl_AIStrategy().Save(stream);
    if (v < 17) {
      Int(stream, 2);
      Int(stream, 5);
      Int(stream, 6);
    }
    if (ms_Damage == EN_NEGATIVE_DIPLOMACY) {
      Int(stream, -1);
    } else {
      // One record of record version 1, without impacts.
      stream._LocalMapSaveSize(1);
      unsigned char id[4];
      platform::os::PutLE32(id, 77);
      stream.WriteBuffer(id, 4);
      stream << static_cast<unsigned char>(1);
      Int(stream, 1);
      Int(stream, 70);
      Int(stream, 2);
      Int(stream, 3);
    }
    stream.WriteLinkID(GetMember(0));
    stream.WriteLinkID(nullptr);
    stream.WriteLinkID(nullptr);
    stream.WriteLinkID(GetMemory());
    if (v >= 11) {
      for (int record = 0; record < 3; ++record) {
        for (int i = 0; i < StatisticsFloats(v); ++i)
          stream << static_cast<float>(record * 100 + i + 1);
      }
    } else {
      for (int i = 0; i < 10; ++i) stream << 9.0f;
    }
    stream << kDayStart;
    Int(stream, kTitle);
    if (v >= 9) Int(stream, kPending);
    if (v >= 2 && v < 7) {
      Int(stream, 1);
      stream << 0x01020304u;
    }
    if (v < 4) return true;
    if (ms_Damage == EN_FAMILY_PAST_THE_END) {
      stream._LocalMapSaveSize(1000);
      return true;
    }
    stream._LocalMapSaveSize(static_cast<unsigned>(GetFamilyMemberCount()));
    for (int i = 0; i < GetFamilyMemberCount(); ++i) stream.WriteLinkID(GetFamilyMember(i));
    Int(stream, GetFamilyRootID());
    if (v >= 5) stream << (1u << 3) << int32_t{3};
    if (v >= 8) Int(stream, kGrant);
    if (v >= 10) Int(stream, kTeam);
    if (v >= 11) Int(stream, GetFamilyRootID());
    if (v >= 15) Capital(stream, 10);
    if (v >= 16) {
      Capital(stream, 20);
      Capital(stream, 30);
    }
    if (v >= 18) stream << true;
    if (v >= 19) stream << true;
    if (v >= 21) Int(stream, kDeath);
    if (v >= 22) {
      stream._LocalMapSaveSize(1);
      Int(stream, kSettlement);
      Int(stream, 250);
    }
    return true;
  }

  static inline unsigned ms_Version = 22;
  static inline en_Damage ms_Damage = EN_NONE;
};
YARVO_IMPLEMENT_CLASS(cl_OldDynasty, cl_Dynasty, 0)

class DynastySaveTest : public DynastyFixture {
 protected:
  template <class T>
  static T* Find(playcore::cl_SimWorld& world, int id) {
    return DynamicCast<T>(static_cast<cl_Root*>(world.GetObjectByID(id)));
  }

  // The old dynasty's record as `version` wrote it, loaded into a fresh world; null when the
  // dynasty did not load.
  cl_SmartPointer<playcore::cl_SimWorld> SaveOld(unsigned version, cl_OldDynasty::en_Damage damage,
                                                 int& id) {
    auto* old = DynamicCast<cl_OldDynasty>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_OldDynasty", nullptr)));
    EXPECT_NE(old, nullptr);
    cl_Sim* member = NewSim();
    EXPECT_TRUE(old->AddMember(*member));
    old->AddToFamily(NewSim());
    id = old->GetID();
    cl_OldDynasty::ms_Version = version;
    cl_OldDynasty::ms_Damage = damage;
    unsigned const current = cl_Dynasty::m_cs.m_ClassVersion;
    cl_Dynasty::m_cs.m_ClassVersion = version;
    std::vector<unsigned char> const bytes = worldsave::SaveWorld(*m_spWorld);
    cl_Dynasty::m_cs.m_ClassVersion = current;
    cl_OldDynasty::ms_Damage = cl_OldDynasty::EN_NONE;
    old->SetDead();
    return worldsave::LoadWorld(bytes);
  }
};

TEST_F(DynastySaveTest, TheRecordRoundTripsThroughAFreshWorld) {
  cl_Dynasty* player = NewDynasty(true);
  cl_Dynasty* computer = NewDynasty(false);
  cl_Dynasty* shadow = NewDynasty(false, -1, true);
  m_spWorld->SetLocalPlayerDynastyId(player->GetID());
  cl_Sim* head = NewSim(40);
  cl_Sim* second = NewSim(20);
  cl_Sim* child = NewSim(8);
  ASSERT_TRUE(player->AddMember(*head));
  ASSERT_TRUE(player->AddMember(*second));
  player->AddToFamily(child);
  ASSERT_TRUE(computer->AddMember(*NewSim()));
  player->ChangeMoney(500.0f, "WaresSold", false);
  player->ChangeMoney(-120.0f, "LaborWages", false);
  computer->ChangeMoney(-30.0f, "Punishment", true);
  player->AddTax(kSettlement, 80);
  player->AddTax(kSettlement + 1, 15);
  player->SetNobilityTitle(NOBILITY_BUERGER, false, head->GetID());
  player->Ping5Minutes();
  computer->PingHour();  // homeless: the death countdown starts
  computer->GetAI()->PingHour();
  computer->GetAI()->PingHour();
  computer->SetTeam(3);
  shadow->SetTeam(3);
  player->SetFavor(computer, 30);
  // The load values the capital again: the saved one must be current.
  for (cl_Dynasty* dynasty : {player, computer, shadow}) dynasty->Ping5Minutes();

  int const id = player->GetID();
  cl_SmartPointer<playcore::cl_SimWorld> again = worldsave::SaveLoadSame(*m_spWorld);
  ASSERT_NE(again, nullptr);

  auto* copy = Find<cl_Dynasty>(*again, id);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->IsPlayer());
  EXPECT_FLOAT_EQ(copy->GetMoney(), 380.0f);
  EXPECT_EQ(copy->GetColorNumber(), player->GetColorNumber());
  EXPECT_EQ(copy->GetDynastyNumber(), 0);
  EXPECT_EQ(copy->GetMemberCount(), 2);
  ASSERT_NE(copy->GetMember(0), nullptr);
  EXPECT_EQ(copy->GetMember(0)->GetID(), head->GetID());
  EXPECT_EQ(copy->GetFamilyMemberCount(), 3);
  EXPECT_EQ(copy->GetFamilyRootID(), head->GetID());
  ASSERT_NE(copy->GetMemory(), nullptr);
  EXPECT_EQ(copy->GetMemory()->GetOwnerID(), id);
  EXPECT_EQ(copy->GetPendingTitle(), NOBILITY_BUERGER);
  EXPECT_EQ(copy->GetGrantCountdown(), 10);
  EXPECT_EQ(copy->GetTitleApplicantID(), head->GetID());
  EXPECT_EQ(copy->GetTaxes(), player->GetTaxes()) << "the taxes owed survive the load";
  EXPECT_EQ(copy->GetThisRoundStats()[EN_BOOK_WARES_SOLD], 500.0f);
  EXPECT_EQ(copy->GetAI()->GetDynasty(), copy);
  EXPECT_EQ(copy->GetFavor(Find<cl_Dynasty>(*again, computer->GetID())), 30);
  auto* computerCopy = Find<cl_Dynasty>(*again, computer->GetID());
  ASSERT_NE(computerCopy, nullptr);
  EXPECT_EQ(computerCopy->GetDeathCountdown(), 8);
  EXPECT_EQ(computerCopy->GetTeam(), 3);
  EXPECT_EQ(computerCopy->GetAI()->GetHoursToBudgetUpdate(),
            computer->GetAI()->GetHoursToBudgetUpdate());
  EXPECT_EQ(computerCopy->GetAI()->GetHoursToBudgetUpdate(), 14)
      << "budgets in the first hour, then two hours of 16";
  EXPECT_TRUE(Find<cl_Dynasty>(*again, shadow->GetID())->IsShadowDynasty());
  again->Exit();
}

// Timed entries on a relation count down with the dynasty's minute and run out; a loaded world
// counts on from where the saved one stood, lasting entries stay.
TEST_F(DynastySaveTest, TimedImpactsOnARelationRunOutMinuteByMinuteAlsoAfterALoad) {
  constexpr uint32_t kLimit = t_DiplomaticInfo::kImpactMinState;
  cl_Dynasty* a = NewDynasty();
  cl_Dynasty* b = NewDynasty();
  for (cl_Dynasty* dynasty : {a, b}) ASSERT_TRUE(dynasty->AddMember(*NewSim()));
  a->AddDiplomacyImpact(b->GetID(), cl_GImpact(kLimit, 1.0f, cl_GImpact::EN_TIME_TIMED, 2.0f));
  a->AddDiplomacyImpact(b->GetID(), cl_GImpact(kLimit, 1.0f, cl_GImpact::EN_TIME_LASTING, 0.0f));
  b->AddDiplomacyImpact(a->GetID(), cl_GImpact(kLimit, 1.0f, cl_GImpact::EN_TIME_TIMED, 4.0f));
  for (cl_Dynasty* dynasty : {a, b}) {
    dynasty->PingMinute();
    dynasty->Ping5Minutes();  // the capital saved is current
  }
  cl_SmartPointer<playcore::cl_SimWorld> again = worldsave::SaveLoadSame(*m_spWorld);
  ASSERT_NE(again, nullptr);

  // The entries of one dynasty's record about the other: timed ones, all.
  auto entries = [](cl_Dynasty* of, int about) {
    t_DiplomaticInfo const* record = of->FindDiplomacy(about);
    std::vector<cl_GImpact> const none;
    std::vector<cl_GImpact> const& all = record ? record->GetImpacts().GetImpactVector() : none;
    long const timed = std::count_if(all.begin(), all.end(), [](cl_GImpact const& entry) {
      return entry.GetTimeType() == cl_GImpact::EN_TIME_TIMED;
    });
    return std::pair{static_cast<int>(timed), static_cast<int>(all.size())};
  };
  // A duration of n minutes runs out in the minute n + 1.
  struct st_Minute {
    int minute;
    std::pair<int, int> aboutB, aboutA;
  } const minutes[] = {{2, {1, 2}, {1, 1}},
                       {3, {0, 1}, {1, 1}},
                       {4, {0, 1}, {1, 1}},
                       {5, {0, 1}, {0, 0}},
                       {6, {0, 1}, {0, 0}}};
  for (playcore::cl_SimWorld* world :
       {static_cast<playcore::cl_SimWorld*>(m_spWorld.Get()), again.Get()}) {
    SCOPED_TRACE(world == again.Get() ? "loaded" : "saved");
    cl_Dynasty* x = Find<cl_Dynasty>(*world, a->GetID());
    cl_Dynasty* y = Find<cl_Dynasty>(*world, b->GetID());
    ASSERT_TRUE(x && y);
    for (st_Minute const& m : minutes) {
      SCOPED_TRACE(m.minute);
      x->PingMinute();
      y->PingMinute();
      EXPECT_EQ(entries(x, b->GetID()), m.aboutB);
      EXPECT_EQ(entries(y, a->GetID()), m.aboutA);
    }
  }
  again->Exit();
}

// The capital is valued every five minutes; a world saved between two valuations keeps the one it
// had, so the loaded world goes on as the saved one would have: two dynasties with a member each,
// never pinged (their capital still zero while the title is worth 100), save the same bytes again.
TEST_F(DynastySaveTest, TheCapitalLoadsAsSavedAndIsNotValuedAgain) {
  cl_Dynasty* first = NewDynasty(true);
  cl_Dynasty* second = NewDynasty(false);
  ASSERT_TRUE(first->AddMember(*NewSim()));
  ASSERT_TRUE(second->AddMember(*NewSim()));
  t_Capital unvalued;
  ASSERT_EQ(first->GetCapital(unvalued), 0);

  unsigned const plain = kernel::EN_SERIALIZE_SAVEGAME & ~kernel::EN_SERIALIZE_COMPRESS;
  std::vector<unsigned char> const saved = worldsave::SaveWorld(*m_spWorld, plain);
  bool loaded = false;
  cl_SmartPointer<playcore::cl_SimWorld> again = worldsave::LoadWorld(saved, &loaded);
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(worldsave::SaveWorld(*again, plain) == saved);
  auto* copy = Find<cl_Dynasty>(*again, first->GetID());
  ASSERT_NE(copy, nullptr);
  t_Capital capital;
  EXPECT_EQ(copy->GetCapital(capital), 0);
  // The next five minutes value it as in the world never saved.
  copy->Ping5Minutes();
  first->Ping5Minutes();
  t_Capital valued;
  EXPECT_EQ(copy->GetCapital(capital), first->GetCapital(valued));
  EXPECT_GT(capital[t_Capital::EN_TITLE], 0);
  again->Exit();
}

// Records of the older class versions, as those builds wrote them: money 1234.5, title 5, the
// pending title 4 from 9, a member and a relative from 4, the mask of number 3 from 5, grant
// countdown 6 from 8, team 2 from 10, statistics from 11 (each record's values 1, 2, ... in the
// order its version wrote them), the capitals from 15 and 16, the debt flags from 18 and 19, the
// death countdown from 21, the taxes from 22.
TEST_F(DynastySaveTest, OlderRecordsLoadAsTheirVersionsWrote) {
  for (unsigned v : {3u, 5u, 11u, 12u, 16u, 20u, 21u, 22u}) {
    SCOPED_TRACE("version " + std::to_string(v));
    int id = 0;
    cl_SmartPointer<playcore::cl_SimWorld> again = SaveOld(v, cl_OldDynasty::EN_NONE, id);
    ASSERT_NE(again, nullptr);
    auto* copy = Find<cl_Dynasty>(*again, id);
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->GetMoney(), kMoney);
    EXPECT_EQ(copy->GetNobilityTitle(), kTitle);
    EXPECT_EQ(copy->GetFlagNumber(), 9);
    EXPECT_EQ(copy->GetMemberCount(), 1);
    EXPECT_EQ(copy->GetPendingTitle(), v >= 9 ? kPending : NOBILITY_NONE);
    EXPECT_EQ(copy->GetFamilyMemberCount(), v >= 4 ? 2 : 0);
    // Without a stored number the dynasty takes the world's next at the load.
    EXPECT_EQ(copy->GetDynastyMask(), 1u << (v >= 5 ? 3 : copy->GetDynastyNumber()));
    EXPECT_EQ(copy->GetGrantCountdown(), v >= 8 ? kGrant : -1);
    EXPECT_EQ(copy->GetTeam(), v >= 10 ? kTeam : 0);
    t_DiplomaticInfo const* record = copy->FindDiplomacy(77);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->favor, 70);
    EXPECT_EQ(record->state, 2);
    EXPECT_EQ(record->offer, 3);
    st_DynastyStatistics const& stats = copy->GetThisRoundStats();
    if (v < 11) {
      EXPECT_EQ(stats[0], 0.0f) << "the statistics are read from version 11 on";
    } else {
      EXPECT_EQ(stats[0], 1.0f);
      EXPECT_EQ(stats[3], 4.0f);
      EXPECT_EQ(stats[EN_BOOK_BUILDING_BUILD], v >= 13 ? 5.0f : 0.0f);
      EXPECT_EQ(stats[EN_BOOK_COST_ADMINISTRATION], v >= 14 ? 26.0f : 0.0f);
      EXPECT_EQ(stats[EN_BOOK_WARES_SEA_BOUGHT], v >= 20 ? 34.0f : 0.0f);
      EXPECT_EQ(copy->GetTotalStats()[0], 201.0f);
    }
    t_Capital last;
    copy->GetCapitalLastRound(last);
    EXPECT_EQ(last[3], v >= 16 ? 23 : 0);
    // A record with the capital keeps it; an older one is valued at the load (money 1234.5).
    t_Capital now;
    copy->GetCapital(now);
    EXPECT_EQ(now[t_Capital::EN_CASH], v >= 15 ? 10 + t_Capital::EN_CASH : 1234);
    EXPECT_EQ(copy->IsBankrupt(), v >= 19);
    EXPECT_EQ(copy->GetDeathCountdown(), v >= 21 ? kDeath : -1);
    EXPECT_EQ(copy->GetTaxes().size(), v >= 22 ? 1u : 0u);
    again->Exit();
  }
}

TEST_F(DynastySaveTest, ADamagedRecordFailsWhole) {
  for (auto damage :
       {cl_OldDynasty::EN_NEGATIVE_DIPLOMACY, cl_OldDynasty::EN_FAMILY_PAST_THE_END}) {
    SCOPED_TRACE("damage " + std::to_string(damage));
    int id = 0;
    cl_SmartPointer<playcore::cl_SimWorld> again = SaveOld(22, damage, id);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Find<cl_Dynasty>(*again, id), nullptr);
    again->Exit();
  }
}

}  // namespace
}  // namespace dynastytest
