// The bodies of the helpers declared in WorkshopFixture.h, compiled once.
#include "WorkshopFixture.h"

namespace buildingtest {

// The tables come first, so the SQL a derived fixture returns from Extra() can add to or change
// rows that already exist.
std::string WorkshopFixture::MoreSql() const { return std::string(kWorkshopSql) + Extra(); }

std::string WorkshopFixture::Extra() const { return ""; }

void WorkshopFixture::SetUp() {
  BuildingFixture::SetUp();
  // The flag is static and would carry over from one test to the next, so it is cleared here and
  // again in TearDown.
  cl_OrvelWorld::s_bPlayerHasTotalControl = false;
}

void WorkshopFixture::TearDown() {
  cl_OrvelWorld::s_bPlayerHasTotalControl = false;
  BuildingFixture::TearDown();
}

cl_Sim* WorkshopFixture::Person(int gender, int cls) {
  cl_Sim* sim = NewSim();
  cl_CharacterSystem* character = sim->MakeCharacterSystem();
  character->SetGender(en_Gender(gender));
  character->SetClass(cls);
  return sim;
}

// Each call founds another dynasty and makes it the local player's, so after two calls the local
// player is the second owner. The sim joins the dynasty before it buys, and BM_NOPAY is passed for
// the purchase.
cl_Building* WorkshopFixture::Owned(int proto, cl_Sim** owner, int ownerClass) {
  cl_Building* building = Build(proto);
  EXPECT_NE(building, nullptr);
  cl_Dynasty* dynasty = NewDynasty();
  cl_Sim* sim = Person(1, ownerClass);
  EXPECT_TRUE(dynasty->AddMember(*sim));
  m_spWorld->SetLocalPlayerDynastyId(dynasty->GetID());
  EXPECT_TRUE(building->Buy(sim, BM_NOPAY));
  if (owner) *owner = sim;
  return building;
}

// The worker is Person's default, gender 1 and kBakerClass, whatever the building; item 0 sets no
// product.
cl_Sim* WorkshopFixture::Worker(cl_Building& building, int item) {
  cl_Sim* sim = Person();
  sim->SetWorkingPlace(&building);
  if (item != 0) sim->SetProduceItemID(building.GetID(), item, -1);
  return sim;
}

// Counts repeated links too: a sim linked twice gives 2, a null node 0.
int WorkshopFixture::Links(kernel::cl_CoreNode* node, cl_Sim* sim) {
  int count = 0;
  for (int i = 0; node && i < node->GetLinkCnt(); ++i) count += node->GetLinkAt(i) == sim ? 1 : 0;
  return count;
}

cl_Inventory* WorkshopFixture::Stock(cl_Building& building) {
  return building.GetInventory(INVENTORY_STD);
}

}  // namespace buildingtest
