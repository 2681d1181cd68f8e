// What a game object shows the player and lets go of: the HUD's selection and map highlight, the
// owner's memory, the building it stands in, impacts asked for by name, and the fight control
// and shots in flight that its clean-up ends.
#include <gtest/gtest.h>

#include "HudDouble.h"
#include "OrvelWorldFixture.h"
#include "kernel/Core.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/FightCtrl.h"
#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/Projectile.h"
#include "orvelgameobjects/Room.h"

namespace worldtest {
namespace {

using huddouble::cl_HudDouble;

// The world is registered as "\World" and the HUD double gets a child node named "Selection"
// before a test body runs, so highlights and selection changes land where the tests can read them.
class OrvelObjectHudTest : public OrvelWorldFixture {
 protected:
  void SetUp() override {
    OrvelWorldFixture::SetUp();
    ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_spWorld, "\\World"));
    m_Hud = cl_HudDouble::Attach(*m_spGame);
    m_spSelection = new kernel::cl_CoreNode("Selection");
    m_Hud->AddChild(*m_spSelection);
  }
  // The selection node and the HUD go while the game and world are still there; the base fixture's
  // teardown comes last because the steps before it still use m_spGame.
  void TearDown() override {
    m_spSelection = nullptr;
    m_spGame->DetachModule("Hud");
    m_Hud = nullptr;
    kernel::cl_Core::GetInstance()->UnregisterNode("\\World");
    OrvelWorldFixture::TearDown();
  }
  // Creates the object by class name through the world, so it is one of the world's objects, then
  // casts it to T. The name and T must agree, which is why the tests check the pointer before
  // using it.
  template <class T = cl_OrvelObject>
  T* Made(char const* className = "cl_OrvelObject") {
    return yarvo::DynamicCast<T>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject(className, nullptr)));
  }

  cl_SmartPointer<cl_HudDouble> m_Hud;
  cl_SmartPointer<kernel::cl_CoreNode> m_spSelection;
};

TEST_F(OrvelObjectHudTest, AQuestLightsTheObjectOnBothMapsUntilItIsRemoved) {
  cl_OrvelObject* object = Made();
  ASSERT_TRUE(object);
  struct st_Step {
    char const* m_Name;
    bool m_Attach;
    char const* m_Quest;
    int m_Shown;  // -1: no event
  };
  // The steps run on one object and build on each other: the null name in the second must leave
  // the quest of the first in place, and the third then takes that quest away.
  st_Step const steps[] = {
      {"attached", true, "FindTheRing", 1},
      {"no quest name", true, nullptr, -1},
      {"removed", false, nullptr, 0},
  };
  for (st_Step const& step : steps) {
    SCOPED_TRACE(step.m_Name);
    // Emptied for each step, so the count of one below means this step alone sent exactly one
    // event.
    m_Hud->m_Events.clear();
    if (step.m_Attach)
      object->AttachQuest(step.m_Quest);
    else
      object->RemoveQuest();
    // An attach without a name sends nothing to the HUD and does not overwrite the quest already
    // there.
    if (step.m_Shown < 0) {
      EXPECT_TRUE(m_Hud->m_Events.empty());
      EXPECT_STREQ(object->GetQuest().GetBuffer(), "FindTheRing");
      continue;
    }
    ASSERT_EQ(m_Hud->m_Events.size(), 1u);
    cl_HUDGameEvent* event = m_Hud->Last();
    EXPECT_EQ(event->m_Type, cl_HUDGameEvent::EN_TYPE_MAPHIGHLIGHT);
    EXPECT_EQ(event->GetValueInt("ObjectID"), object->GetID());
    EXPECT_EQ(event->GetValueInt("ShowInMinimap"), step.m_Shown);
    EXPECT_EQ(event->GetValueInt("ShowInMap"), step.m_Shown);
    EXPECT_EQ(object->HasQuest(), step.m_Shown == 1);
  }
}

// An object that leaves the world while the player has it selected leaves the selection too; the
// others stay selected.
TEST_F(OrvelObjectHudTest, ARemovedObjectLeavesTheSelection) {
  // Held by smart pointers because both objects are still read after InternalRemove has taken them
  // out of the world.
  cl_SmartPointer<cl_OrvelObject> shown = Made();
  cl_SmartPointer<cl_OrvelObject> other = Made();
  ASSERT_TRUE(shown && other);
  other->Show(0.0f, false);
  shown->Show(1.0f, true);
  EXPECT_FALSE(m_spSelection->IsLink(*other)) << "showing selects the object alone";
  ASSERT_TRUE(m_spSelection->IsLink(*shown));
  // Puts the other object back beside the shown one, so the removal below has a selected neighbour
  // that it must leave alone.
  m_spWorld->AddSelection(other, false);

  shown->InternalRemove();
  EXPECT_TRUE(shown->IsDestroyed());
  EXPECT_FALSE(m_spSelection->IsLink(*shown));
  EXPECT_TRUE(m_spSelection->IsLink(*other));
  other->InternalRemove();
  EXPECT_FALSE(m_spSelection->IsLink(*other));
}

TEST_F(OrvelObjectHudTest, TheMemoryIsTheOwningDynastys) {
  cl_Dynasty* dynasty = Made<cl_Dynasty>("cl_Dynasty");
  cl_OrvelObject* object = Made();
  ASSERT_TRUE(dynasty && object);
  ASSERT_NE(dynasty->GetMemory(), nullptr);
  // Without a dynasty there is no memory at all; after SetDynasty the object returns the very
  // pointer the dynasty holds, not a memory of its own.
  EXPECT_EQ(object->GetMemory(), nullptr);
  object->SetDynasty(dynasty);
  EXPECT_EQ(object->GetMemory(), dynasty->GetMemory());
}

// Walks one object through the kinds of assigned area: none gives no building, a building gives
// itself, a room gives the building set on it, and an ordinary object gives none again. The last
// case also shows that an earlier answer is not kept.
TEST_F(OrvelObjectHudTest, TheBuildingIsTheAssignedAreaOrItsRoomsBuilding) {
  cl_Building* building = Made<cl_Building>("cl_Building");
  cl_OrvelObject* somewhere = Made();
  cl_OrvelObject* object = Made();
  cl_SmartPointer<cl_Room> room = new cl_Room();
  ASSERT_TRUE(building && somewhere && object);
  room->SetBuilding(building);
  EXPECT_EQ(object->GetBuilding(), nullptr);
  object->SetAssignedArea(building);
  EXPECT_EQ(object->GetBuilding(), building);
  object->SetAssignedArea(room);
  EXPECT_EQ(object->GetBuilding(), building);
  object->SetAssignedArea(somewhere);
  EXPECT_EQ(object->GetBuilding(), nullptr);
  object->SetAssignedArea(nullptr);
}

TEST_F(OrvelObjectHudTest, ImpactsByNameAreTheImpactsOfTheirRows) {
  MakeDatabase(R"(
CREATE TABLE Impacts (id INTEGER PRIMARY KEY, name TEXT, modtype INTEGER, timetype INTEGER, defaultvalue REAL,
  effecttype INTEGER);
INSERT INTO Impacts VALUES (46, 'Bargain', 1, 1, 0.0, 0);
INSERT INTO Impacts VALUES (47, 'Peaceful', 1, 1, 0.0, 0);
)");
  // Names are looked up through caches that outlive a test. They are emptied after the database is
  // made, so that the names resolve to these two rows, and again at the end so that the rows do
  // not leak into later tests.
  playcore::lookup::ClearGameLookups();
  i_GLImpactHolder::ResetDefaultLookup();
  cl_OrvelObject* object = Made();
  ASSERT_TRUE(object);
  // The object holds impact 46 alone, with value 3. "Bargain" therefore reads 3 in either spelling
  // of its first letter, while "Peaceful" is a known row the object does not have and reads 0,
  // just like an unknown or null name.
  object->GetImpactHolder().AddImpact(cl_GImpact(46, 3.0f, cl_GImpact::EN_TIME_LASTING, -1.0f));
  struct st_Case {
    char const* m_Name;
    bool m_Has;
    float m_Value;
  } const cases[] = {{"Bargain", true, 3.0f},
                     {"bargain", true, 3.0f},
                     {"Peaceful", false, 0.0f},
                     {"NoSuchImpact", false, 0.0f},
                     {nullptr, false, 0.0f}};
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_Name ? c.m_Name : "(null)");
    EXPECT_EQ(object->HasImpact(c.m_Name), c.m_Has);
    EXPECT_FLOAT_EQ(object->GetImpact(c.m_Name), c.m_Value);
  }
  playcore::lookup::ClearGameLookups();
  i_GLImpactHolder::ResetDefaultLookup();
}

// Cleaned up, an object no longer fights and its shots in flight are gone from the world.
TEST_F(OrvelObjectHudTest, CleanUpEndsTheFightControlAndTheShotsInFlight) {
  // A building defends itself: it has a fight control.
  cl_SmartPointer<cl_Building> fighter = Made<cl_Building>("cl_Building");
  ASSERT_TRUE(fighter);
  // This call is more than a question: it is what brings the fight control into being, as the
  // second half of the test shows when GetFightCtrl goes from null to a control after it.
  ASSERT_TRUE(fighter->BattleWeaponPresent());
  // A reference of the test's own keeps the control alive past CleanUp, so its link back to the
  // fighter can still be checked.
  cl_SmartPointer<cl_FightCtrl> fight = fighter->GetFightCtrl();
  ASSERT_TRUE(fight);
  ASSERT_EQ(fight->GetFightingObject(), fighter.Get());
  cl_SmartPointer<i_Projectile> ball = fighter->SpawnProjectile(EN_PROJECTILE_CANNONBALL);
  cl_SmartPointer<i_Projectile> stone = fighter->SpawnProjectile(EN_PROJECTILE_THROWN_OBJECT);
  ASSERT_TRUE(ball && stone);

  fighter->CleanUp();
  EXPECT_EQ(fighter->GetFightCtrl(), nullptr);
  EXPECT_EQ(fight->GetFightingObject(), nullptr)
      << "the released control no longer turns to the object";
  EXPECT_TRUE(fighter->GetProjectiles().empty());
  // Marked destroyed as a world's object, to go at the end of the frame.
  EXPECT_TRUE(static_cast<playcore::cl_SimObject&>(*ball).IsDestroyed());
  EXPECT_TRUE(static_cast<playcore::cl_SimObject&>(*stone).IsDestroyed());

  // ClearFightCtrl alone lets a new fight make a new control.
  ASSERT_TRUE(fighter->BattleWeaponPresent());
  cl_FightCtrl* second = fighter->GetFightCtrl();
  ASSERT_TRUE(second);
  fighter->ClearFightCtrl();
  EXPECT_EQ(fighter->GetFightCtrl(), nullptr);
}

}  // namespace
}  // namespace worldtest
