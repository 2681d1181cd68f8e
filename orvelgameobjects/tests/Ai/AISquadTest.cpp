// Squads: places that ask for professions, members that take them with the squad's behaviours,
// readiness, the end of a squad, and its record.
#include <gtest/gtest.h>

#include "DynastyFixture.h"
#include "WorldSavegame.h"
#include "orvelgameobjects/AISquad.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "playcore/Position.h"
#include "services/MemStream.h"

namespace dynastytest {
namespace {

// A squad that writes the record of class version 1: no behaviour names.
class cl_OldSquad : public cl_AISquad {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_OldSquad"; }
  char const* NameOfBaseClass() const override { return "cl_AISquad"; }
  // Calls the measure object's Save directly, passing over cl_AISquad::Save, so the lines below
  // write the whole squad part of the record by hand. Their order is the record's layout: state,
  // one link, the number of places, then the places. A failing base record stops the rest.
  bool Save(kernel::cl_SerializeStream& stream) override {
    if (!cl_MeasureSimObject::Save(stream)) return false;
    stream << static_cast<int32_t>(GetState());
    stream.WriteLinkID(nullptr);
    stream._LocalMapSaveSize(static_cast<unsigned>(GetPlaces().size()));
    for (auto const& [place, entry] : GetPlaces()) {
      stream << place;
      // A vacant place writes a null link, so its profession still reaches the record; the version
      // 1 test reads place 1 back with profession 4.
      stream.WriteLinkID(entry.m_wpMember.Get());
      stream << entry.m_bReady << entry.m_PreviousBehavior << entry.m_Profession;
    }
    return true;
  }
};
// Registers the class under its name, which lets the test create it through CreateNewObject like
// any other world object.
YARVO_IMPLEMENT_CLASS(cl_OldSquad, cl_AISquad, 0)

class AISquadTest : public DynastyFixture {
 protected:
  // A squad whose measure is not in the database: it keeps the behaviour names all the same.
  cl_AISquad* NewSquad() {
    auto* squad = DynamicCast<cl_AISquad>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_AISquad", nullptr)));
    EXPECT_NE(squad, nullptr);
    EXPECT_FALSE(squad->Run(9999, nullptr, 0, "Lead", "Follow"));
    return squad;
  }
  // The behaviour is set before the sim joins a squad, because that is the one it must get back on
  // leaving. Tests pass "Home" for the leader to tell it from the members' "Idle".
  cl_Sim* Worker(int profession, char const* behavior = "Idle") {
    cl_Sim* sim = NewSim();
    sim->SetProfession(profession);
    sim->SetBehavior(behavior);
    return sim;
  }
};

TEST_F(AISquadTest, MembersTakeTheirPlacesAndTheSquadsBehaviours) {
  cl_AISquad* squad = NewSquad();
  EXPECT_EQ(squad->GetMeasureObjectDBID(), 10);
  // A second Run that fails must not replace the names given by the first: further down the leader
  // still takes "Lead", not "X".
  EXPECT_FALSE(squad->Run(-1, nullptr, 0, "X", "Y"));
  cl_Sim* leader = Worker(0, "Home");
  // AddRandomMember only opens a place that asks for a profession; AddMember then fills it. Place
  // 0 is the leader's.
  ASSERT_TRUE(squad->AddRandomMember(0, 0));
  ASSERT_TRUE(squad->AddMember(0, leader));
  ASSERT_TRUE(squad->AddRandomMember(1, 4));
  ASSERT_TRUE(squad->AddRandomMember(2, 5));
  EXPECT_STREQ(leader->GetBehavior(), "Lead");
  EXPECT_EQ(leader->SquadGet(), squad);

  // A sim of profession 5 goes to the place that asks for it; one of profession 7 opens place 3.
  cl_Sim* smith = Worker(5);
  cl_Sim* stranger = Worker(7);
  // The answer is a place number, not a yes or no: 2 for the smith, -1 when no open place asks for
  // the profession. With no sim to match, it is the first vacant place, here 1.
  EXPECT_EQ(squad->IsNeeded(smith), 2);
  EXPECT_EQ(squad->IsNeeded(stranger), -1);
  EXPECT_EQ(squad->IsNeeded(nullptr), 1);
  // Place -1 leaves the choice to the squad, which takes the place IsNeeded finds or else opens a
  // new one with the sim's own profession.
  ASSERT_TRUE(squad->AddMember(-1, smith));
  ASSERT_TRUE(squad->AddMember(-1, stranger));
  EXPECT_EQ(squad->FindMember(smith->GetID()), 2);
  EXPECT_EQ(squad->FindMember(stranger->GetID()), 3);
  EXPECT_EQ(squad->GetProfession(3), 7);
  EXPECT_EQ(squad->IsNeeded(smith), 2) << "a member is needed on its own place";
  EXPECT_STREQ(smith->GetBehavior(), "Follow");
  // The plain count is of places, the vacant one included: 0 to 3 make 4. With true it counts the
  // filled ones, 0, 2 and 3.
  EXPECT_EQ(squad->GetMemberCount(), 4);
  EXPECT_EQ(squad->GetMemberCount(true), 3);
  EXPECT_EQ(squad->GetVacantPlace(), 1);
  EXPECT_EQ(squad->GetLeaderID(), leader->GetID());
  // An unknown place gives -1 as member but 0 as profession, and 0 is also what the leader's place
  // asks for, so a profession of 0 does not prove that a place is missing.
  EXPECT_EQ(squad->GetMemberID(9), -1);
  EXPECT_EQ(squad->GetProfession(9), 0);

  // A member that leaves gets its old behaviour back; its place stays open.
  EXPECT_TRUE(squad->RemoveMember(smith, true));
  EXPECT_STREQ(smith->GetBehavior(), "Idle");
  EXPECT_EQ(smith->SquadGet(), nullptr);
  // Places 1 and 2 are both open now, and the lowest number wins. Place 2 still asks for
  // profession 5, so the smith fits there again.
  EXPECT_EQ(squad->GetVacantPlace(), 1);
  EXPECT_EQ(squad->IsNeeded(smith), 2);
  EXPECT_TRUE(squad->RemoveMember(smith, true)) << "an object not in the squad";
  EXPECT_FALSE(squad->RemoveMember(static_cast<cl_OrvelObject*>(nullptr), true));
  EXPECT_FALSE(squad->RemoveMember(9, true));
}

TEST_F(AISquadTest, ReadinessAndTheEndOfTheSquad) {
  cl_AISquad* squad = NewSquad();
  EXPECT_TRUE(squad->IsReady()) << "a squad without places";
  cl_Sim* leader = Worker(0, "Home");
  cl_Sim* member = Worker(4);
  squad->AddRandomMember(0, 0);
  squad->AddMember(0, leader);
  // No place asks for profession 4, so this opens place 1, the one reported ready below.
  squad->AddMember(-1, member);
  EXPECT_FALSE(squad->SetMemberReady(5, true));
  EXPECT_TRUE(squad->SetMemberReady(0, true));
  EXPECT_EQ(squad->GetState(), SQUAD_INITIALISING);
  EXPECT_TRUE(squad->SetMemberReady(1, true));
  EXPECT_EQ(squad->GetState(), SQUAD_EXECUTING);
  EXPECT_TRUE(squad->SetMemberReady(1, false));
  EXPECT_EQ(squad->GetState(), SQUAD_INITIALISING) << "an un-ready place gathers the squad again";

  // The same profession again changes nothing; another one on the leader's place ends the squad.
  EXPECT_TRUE(squad->AddRandomMember(0, 0));
  EXPECT_EQ(squad->GetLeader(), leader);
  // The next call ends the squad, which may release other references to it; this one keeps the
  // object valid for the checks that follow.
  cl_SmartPointer<cl_AISquad> const keep = squad;
  // The call fails, yet it has done its work: the squad is shut down, its members are released
  // with their old behaviours, and no place can be opened or filled afterwards.
  EXPECT_FALSE(squad->AddRandomMember(0, 3));
  EXPECT_EQ(squad->GetState(), SQUAD_SHUTDOWN);
  EXPECT_EQ(leader->SquadGet(), nullptr);
  EXPECT_EQ(member->SquadGet(), nullptr);
  EXPECT_STREQ(leader->GetBehavior(), "Home");
  EXPECT_STREQ(member->GetBehavior(), "Idle");
  EXPECT_EQ(squad->GetMemberCount(), 0);
  EXPECT_FALSE(squad->AddRandomMember(1, 4));
  EXPECT_FALSE(squad->AddMember(1, member));
  squad->Shutdown();  // once only
  EXPECT_EQ(squad->GetState(), SQUAD_SHUTDOWN);
}

TEST_F(AISquadTest, ASquadOfVersion1TakesTheWaylayBehaviours) {
  auto* old = DynamicCast<cl_OldSquad>(
      static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_OldSquad", nullptr)));
  ASSERT_NE(old, nullptr);
  // These names are set on the live squad but never reach its record, so the names checked after
  // loading can only come from the loader.
  old->Run(9999, nullptr, 0, "Lead", "Follow");
  cl_Sim* leader = Worker(0, "Home");
  old->AddRandomMember(0, 0);
  old->AddMember(0, leader);
  old->AddRandomMember(1, 4);
  unsigned const version = cl_AISquad::m_cs.m_ClassVersion;
  // The version belongs to the class, not to this squad. It is lowered for the save alone and must
  // be back before loading, or the record would not count as an old one and later tests would
  // inherit the change.
  cl_AISquad::m_cs.m_ClassVersion = 1;
  std::vector<unsigned char> const bytes = worldsave::SaveWorld(
      *m_spWorld, kernel::EN_SERIALIZE_SAVEGAME & ~kernel::EN_SERIALIZE_COMPRESS);
  cl_AISquad::m_cs.m_ClassVersion = version;

  services::cl_MemStream source(bytes.data(), static_cast<int>(bytes.size()), false);
  cl_SmartPointer<cl_OrvelWorld> loaded = cl_OrvelWorld::LoadSavegame(source);
  ASSERT_TRUE(loaded);
  auto* copy = DynamicCast<cl_AISquad>(static_cast<cl_Root*>(loaded->GetObjectByID(old->GetID())));
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->GetLeaderBehavior().GetBuffer(), "SquadWaylayMember");
  EXPECT_STREQ(copy->GetMemberBehavior().GetBuffer(), "SquadWaylayMember");
  EXPECT_EQ(copy->GetLeaderID(), leader->GetID());
  EXPECT_EQ(copy->GetProfession(1), 4);
  // The loaded world is separate from the fixture's, so the test has to end it itself.
  loaded->Exit();
}

// A squad in a saved world comes back with its places, its members (who know their squad again),
// its meeting place and behaviours, and the world saves the same bytes again.
TEST_F(AISquadTest, ASquadComesBackWithItsWorld) {
  cl_AISquad* squad = NewSquad();
  cl_Sim* leader = Worker(0, "Home");
  cl_Sim* smith = Worker(5);
  squad->AddRandomMember(0, 0);
  squad->AddMember(0, leader);
  squad->AddRandomMember(1, 4);  // stays vacant
  squad->AddRandomMember(2, 5);
  squad->AddMember(-1, smith);
  squad->SetMemberReady(2, true);
  cl_SmartPointer<playcore::cl_Position> meeting = new playcore::cl_Position();
  meeting->SetPosition({100.0f, 0.0f, -50.0f});
  squad->SetMeetingPlace(meeting);

  // Without compression the two saves are compared as plain records.
  constexpr unsigned kPlain = kernel::EN_SERIALIZE_SAVEGAME & ~kernel::EN_SERIALIZE_COMPRESS;
  std::vector<unsigned char> const first = worldsave::SaveWorld(*m_spWorld, kPlain);
  services::cl_MemStream source(first.data(), static_cast<int>(first.size()), false);
  cl_SmartPointer<cl_OrvelWorld> loaded = cl_OrvelWorld::LoadSavegame(source);
  ASSERT_TRUE(loaded);
  auto* copy =
      DynamicCast<cl_AISquad>(static_cast<cl_Root*>(loaded->GetObjectByID(squad->GetID())));
  ASSERT_NE(copy, nullptr);
  // Three places, of which place 1 is vacant; the count with true further down gives 2.
  EXPECT_EQ(copy->GetMemberCount(), 3);
  EXPECT_EQ(copy->GetLeaderID(), leader->GetID());
  EXPECT_EQ(copy->GetMemberID(2), smith->GetID());
  EXPECT_EQ(copy->GetMember(1), nullptr);
  EXPECT_EQ(copy->GetProfession(1), 4);
  EXPECT_EQ(copy->GetState(), SQUAD_INITIALISING);
  EXPECT_STREQ(copy->GetLeaderBehavior().GetBuffer(), "Lead");
  EXPECT_STREQ(copy->GetMemberBehavior().GetBuffer(), "Follow");
  ASSERT_NE(copy->GetMeetingPlace(), nullptr);
  EXPECT_EQ(copy->GetMeetingPlace()->GetPosition(), services::cl_Vector3(100.0f, 0.0f, -50.0f));
  ASSERT_NE(copy->GetLeader(), nullptr);
  // The members must point to the loaded squad, not to the one still living in the fixture's
  // world.
  EXPECT_EQ(copy->GetLeader()->SquadGet(), copy);
  EXPECT_EQ(copy->GetMember(2)->SquadGet(), copy);
  EXPECT_EQ(copy->GetMemberCount(true), 2);
  // Compared before the readiness calls below, which change the squad's state and would make the
  // bytes differ.
  EXPECT_TRUE(worldsave::SaveWorld(*loaded, kPlain) == first);

  // The last place reporting ready wakes the loaded squad as it would have woken the saved one.
  EXPECT_TRUE(copy->SetMemberReady(0, true));
  // Place 1 is vacant but still has to be reported. Place 2 is not reported here, so reaching
  // SQUAD_EXECUTING also shows that its readiness survived the save.
  EXPECT_TRUE(copy->SetMemberReady(1, true));
  EXPECT_EQ(copy->GetState(), SQUAD_EXECUTING);
  loaded->Exit();
}

}  // namespace
}  // namespace dynastytest
