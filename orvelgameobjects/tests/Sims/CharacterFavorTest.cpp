// The favour a character holds towards sims and dynasties: strangers, the map's limit, the drift
// at even hours, spouses and liaisons, the dead, dynasty members and a dynasty sim's own favour.
#include <gtest/gtest.h>

#include "SimsFixture.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/ObjectStates.h"

namespace simfixture {
namespace {

// Stored looks straight into the favour map, because GetFavor adds an entry for a stranger it is
// asked about and would itself create what the check looks for. AtHour only sets the clock; the
// tests call PingHour themselves to run the drift.
class CharacterFavorTest : public SimFixture {
 protected:
  void AtHour(int hour) { m_spWorld->SetClock(cl_OrvelTime(3, hour, 0)); }
  static bool Stored(cl_CharacterSystem const& character, int key) {
    return character.GetFavors().count(key) != 0;
  }
};

TEST_F(CharacterFavorTest, TheMapHoldsStrangersBelowSeventyFiveAndDriftsAtEvenHours) {
  cl_Sim* sim = NewSim();
  cl_Sim* stranger = NewSim();
  cl_Sim* liked = NewSim();
  cl_Sim* known = NewSim();
  cl_CharacterSystem& character = *sim->GetCharacterSystem();

  EXPECT_EQ(character.GetFavor(*stranger), 50);
  ASSERT_TRUE(Stored(character, stranger->GetID())) << "read once, kept until the next drift";
  EXPECT_EQ(character.SetFavor(*liked, 80), 75);
  EXPECT_EQ(character.GetFavor(*liked), 75);
  EXPECT_EQ(character.SetFavor(*known, 52), 52);

  // hour, the stranger kept, the value towards `known` (0: gone)
  struct {
    int hour;
    bool stranger;
    int known;
  } const drift[] = {{1, true, 52}, {2, false, 51}, {3, false, 51}, {4, false, 0}};
  // The rows build on each other and must run in this order. The value towards `known` goes from
  // 52 to 51 at hour 2, stays there at hour 3, and at hour 4 would reach the neutral 50, so its
  // entry is dropped instead of kept.
  for (auto const& d : drift) {
    SCOPED_TRACE(d.hour);
    AtHour(d.hour);
    character.PingHour();
    EXPECT_EQ(Stored(character, stranger->GetID()), d.stranger);
    // Looked up with find, since GetFavor would answer 50 for a dropped entry and store it again.
    auto const entry = character.GetFavors().find(known->GetID());
    EXPECT_EQ(entry == character.GetFavors().end() ? 0 : entry->second, d.known);
  }
  EXPECT_EQ(character.GetFavors().at(liked->GetID()), 73) << "two even hours from 75";

  // Changing a missing entry starts from 50.
  cl_Sim* met = NewSim();
  EXPECT_EQ(character.ModifyFavor(*met, -10), 40);
  // 40 + 100 is cut to the map's limit of 75; below, 75 - 200 is cut to 0.
  EXPECT_EQ(character.ModifyFavor(*met, 100), 75);
  EXPECT_EQ(character.ModifyFavor(*met, -200), 0);

  // Towards itself: 50 read, 100 set, nothing stored; no sim: -1.
  EXPECT_EQ(character.GetFavor(*sim), 50);
  EXPECT_EQ(character.SetFavor(*sim, 10), 100);
  EXPECT_FALSE(Stored(character, sim->GetID()));
  // A character system created on its own belongs to no sim, so there is no one whose favour could
  // be read.
  cl_SmartPointer<cl_CharacterSystem> alone = new cl_CharacterSystem();
  EXPECT_EQ(alone->GetFavor(*stranger), -1);
}

TEST_F(CharacterFavorTest, SpousesAndLiaisonsShareTheirFavourAndTheDeadStayNeutral) {
  cl_Sim* sim = NewSim();
  cl_Sim* spouse = NewSim();
  cl_Sim* lover = NewSim();
  cl_Sim* dead = NewSim();
  sim->SetSpouse(spouse);
  spouse->SetSpouse(sim);
  // The liaison is set from both sides, as the marriage is above, so that the checks can read the
  // shared value through either partner.
  ASSERT_TRUE(sim->SetLiaisonSimDirect(lover));
  ASSERT_TRUE(lover->SetLiaisonSimDirect(sim));
  cl_CharacterSystem& character = *sim->GetCharacterSystem();

  // A spouse may go up to 100, past the 75 that holds for entries in the map.
  EXPECT_EQ(character.SetFavor(*spouse, 150), 100);
  EXPECT_EQ(character.GetFavor(*spouse), 100);
  EXPECT_EQ(spouse->GetCharacterSystem()->GetFavor(*sim), 100) << "mutual";
  EXPECT_EQ(spouse->GetCharacterSystem()->GetSpouseFavor(), 100);
  EXPECT_EQ(character.ModifyFavor(*spouse, -30), 70);
  EXPECT_EQ(spouse->GetCharacterSystem()->GetSpouseFavor(), 70);

  EXPECT_EQ(character.SetFavor(*lover, -20), -20) << "a liaison is limited upwards only";
  EXPECT_EQ(lover->GetCharacterSystem()->GetLiaisonFavor(), -20);
  EXPECT_EQ(character.SetFavor(*lover, 130), 100);
  EXPECT_TRUE(character.GetFavors().empty()) << "neither goes into the map";

  dead->SetState(STATE_DEAD, true);
  // The 10 is discarded: a dead sim answers with the neutral 50 and gets no entry.
  EXPECT_EQ(character.SetFavor(*dead, 10), 50);
  EXPECT_FALSE(Stored(character, dead->GetID()));
  // The call succeeds although the value is raised to 0, whereas the liaison above kept its -20.
  EXPECT_TRUE(character.SetSpouseFavor(-4));
  EXPECT_EQ(character.GetSpouseFavor(), 0);
}

TEST_F(CharacterFavorTest, DynastiesHoldTheFavourOfTheirMembers) {
  cl_Dynasty* dynasty = cl_Dynasty::Create(m_spWorld, 0, false, false);
  cl_Dynasty* rival = cl_Dynasty::Create(m_spWorld, 1, false, false);
  ASSERT_TRUE(dynasty && rival);
  cl_Sim* member = NewSim();
  cl_Sim* rivalMember = NewSim();
  ASSERT_TRUE(dynasty->AddMember(*member));
  ASSERT_TRUE(rival->AddMember(*rivalMember));
  ASSERT_TRUE(member->IsDynastySim());
  cl_Sim* sim = NewSim();
  cl_CharacterSystem& character = *sim->GetCharacterSystem();

  // Towards a member: the entry of the member's dynasty.
  EXPECT_EQ(character.SetFavor(*member, 90), 75);
  // The key is the dynasty's ID, so a change made through the dynasty shows up when the member is
  // read: 75 - 5 gives 70 both ways.
  EXPECT_TRUE(Stored(character, dynasty->GetID()));
  EXPECT_FALSE(Stored(character, member->GetID()));
  EXPECT_EQ(character.GetFavor(*dynasty), 75);
  EXPECT_EQ(character.ModifyFavor(*dynasty, -5), 70);
  EXPECT_EQ(character.GetFavor(*member), 70);
  EXPECT_EQ(character.SetFavor(*rival, 20), 20);
  EXPECT_EQ(character.GetFavor(*rivalMember), 20);

  // A member's own favour is its dynasty's.
  cl_CharacterSystem& own = *member->GetCharacterSystem();
  // The result is compared with what the dynasty reports, not with 30, so the test fixes where the
  // value lives. The member's own map has to stay empty throughout.
  int const set = own.SetFavor(*rivalMember, 30);
  EXPECT_EQ(set, dynasty->GetFavor(*rivalMember));
  EXPECT_EQ(own.GetFavor(*rivalMember), dynasty->GetFavor(*rivalMember));
  EXPECT_EQ(own.ModifyFavor(*rivalMember, 5), set + 5);
  EXPECT_TRUE(own.GetFavors().empty());
}

}  // namespace
}  // namespace simfixture
