/*
 * Shares a computer dynasty's money among its buildings every kBudgetHours hourly pings, and picks
 * a character class the family lacks. An update first works out each building's required and
 * desirable spending and takes its old budget back, then derives two common factors from the purse
 * and sets the new budgets. Between the two passes the amounts are kept as values on the buildings
 * themselves. The only state that is saved is the hour counter.
 */
#include "orvelgameobjects/AIDynasty.h"

#include <algorithm>
#include <set>

#include "kernel/Array.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/AI.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Sim.h"

namespace yarvo::orvelgameobjects {

// Registered as a simulated object so that the registry's casts agree with what it is.
YARVO_IMPLEMENT_CLASS(cl_AIDynasty, playcore::cl_SimObject, 1)

namespace {

constexpr char kSyncFile[] = "SourceCode\\Ai\\AIDynasty";
constexpr float kBoughtBudget = 1000.0f;
constexpr int kWorkshopClass = 2;
constexpr int kResidenceType = 2;
constexpr float kResidenceFactor = 1.3f;
// More upgrades than this count as this many of their average cost.
constexpr int kUpgradesCounted = 3;
constexpr int kReserveNoWorkshop = 2500;
constexpr int kReserveOneWorkshop = 1800;
constexpr int kReservePerBuilding = 250;
constexpr float kShadowTopUp = 1.1f;
constexpr int kMemberAgeLimit = 60;
constexpr int kRelativeAgeLimit = 50;
constexpr int kClassDraws = 20;
constexpr int kDrawnClasses = 4;
// Our records before this dynasty version held no part of this object.
constexpr unsigned kFirstDynastyVersionWithAI = 23;

// A sim without a character system gets age 0 and so passes every age limit below.
int AgeOf(cl_Sim& sim) {
  cl_CharacterSystem* character = sim.GetCharacterSystem();
  return character ? character->GetAge() : 0;
}

}  // namespace

cl_AIDynasty::cl_AIDynasty() = default;

// The base is constructed afresh instead of copied; the copy takes over just the dynasty pointer
// and the hour counter.
cl_AIDynasty::cl_AIDynasty(cl_AIDynasty const& other)
    : cl_SimObject(),
      m_pDynasty(other.m_pDynasty),
      m_iHoursToBudgetUpdate(other.m_iHoursToBudgetUpdate) {}

cl_AIDynasty& cl_AIDynasty::operator=(cl_AIDynasty const& other) {
  m_pDynasty = other.m_pDynasty;
  m_iHoursToBudgetUpdate = other.m_iHoursToBudgetUpdate;
  return *this;
}

cl_AIDynasty::~cl_AIDynasty() = default;

void cl_AIDynasty::PingHour() {
  if (!m_pDynasty || !m_pDynasty->IsComputer() || !m_pDynasty->GetOrvelWorld()) return;
  // The pause of the computer players holds their budgets too: a paused game hands out nothing
  // and the hours to the next update wait with it.
  auto const* driver = yarvo::DynamicCast<cl_AI>(m_pDynasty->GetOrvelWorld()->GetAI());
  if (driver && driver->IsPaused()) return;
  // A counter of 1 or less leads to an update in this very hour, after which the full interval
  // starts again.
  if (--m_iHoursToBudgetUpdate < 1) {
    UpdateBudgets();
    m_iHoursToBudgetUpdate = kBudgetHours;
  }
}

// Splits a building's needs in two: must is its fixed costs, nice is what upgrades and the next
// building level would cost. Both are set to 0 first, so a null building needs nothing.
void cl_AIDynasty::CalcBudget(cl_Building* building, int& must, int& nice) {
  must = 0;
  nice = 0;
  if (!building) return;
  must = static_cast<int>(building->GetFixedCosts());
  kernel::cl_Array<cl_Building::st_UpgradeInfo const*> upgrades;
  building->GetUpgradeList(upgrades);
  float sum = 0.0f;
  for (int i = 0; i < upgrades.GetSize(); ++i) {
    if (upgrades[i]) sum += upgrades[i]->cost;
  }
  nice = UpgradeBudget(sum, upgrades.GetSize());
  t_BuildingInfo const* own = building->GetInfo();
  int const next = building->GetLevelUpBuilding();
  if (next > 0) {
    if (t_BuildingInfo const* raised = cl_OrvelWorld::GetBuildingInfo(next)) {
      // Only the price difference counts: going from a 3000 building to a 5000 one adds 2000.
      nice += raised->price - (own ? own->price : 0);
    }
  }
  // The residence factor raises the wish for upgrades and level, not the fixed costs.
  if (own && own->type == kResidenceType)
    nice = static_cast<int>(static_cast<float>(nice) * kResidenceFactor);
}

void cl_AIDynasty::UpdateBudgets() {
  if (!m_pDynasty || !m_pDynasty->GetBuildingNode()) return;
  std::vector<cl_Building*> const buildings = m_pDynasty->Buildings();
  long long totalMust = 0;
  long long totalNice = 0;
  for (cl_Building* building : buildings) {
    int must = 0;
    int nice = 0;
    CalcBudget(building, must, nice);
    building->SetValueInt(kBudgetMust, must);
    building->SetValueInt(kBudgetNice, nice);
    totalMust += must;
    totalNice += nice;
    // Takes the old budget back into the purse, which has to happen for every building before the
    // money is read below.
    building->SetBudget(-1.0f, true);
  }
  // Read after every building's cash came back.
  st_BudgetShare const share =
      ShareMoney(m_pDynasty->GetMoney(), static_cast<int>(totalMust), static_cast<int>(totalNice),
                 Reserve(m_pDynasty->GetBuildingCount(kWorkshopClass, -1, nullptr),
                         static_cast<int>(buildings.size())),
                 m_pDynasty->IsShadowDynasty());
  // The factors already reckon with this money, so it is credited before any budget is set.
  if (share.m_TopUp > 0.0f) m_pDynasty->CreditMoney(share.m_TopUp, "IncomeOther");
  for (cl_Building* building : buildings) {
    float const must = static_cast<float>(building->GetValueInt(kBudgetMust));
    float const nice = static_cast<float>(building->GetValueInt(kBudgetNice));
    int const budget = static_cast<int>(nice * share.m_NiceFactor + must * share.m_MustFactor);
    building->SetBudget(static_cast<float>(budget), true);
  }
}

// Up to three upgrades count in full, and a count of 0 never reaches the division. Five upgrades
// costing 1000 together give 1000 / 5 * 3 = 600.
int cl_AIDynasty::UpgradeBudget(float sum, int count) {
  if (count > kUpgradesCounted)
    sum = sum / static_cast<float>(count) * static_cast<float>(kUpgradesCounted);
  return static_cast<int>(sum);
}

// Money held back from the budgets. From two workshops on it grows with all buildings: six
// buildings reserve (6 + 2) * 250 = 2000.
int cl_AIDynasty::Reserve(int workshops, int buildings) {
  if (workshops < 1) return kReserveNoWorkshop;
  if (workshops == 1) return kReserveOneWorkshop;
  return (buildings + 2) * kReservePerBuilding;
}

// Required costs and the reserve come first, and wishes share what remains. With must 2000,
// reserve 1800 and nice 2400, a purse of 5000 leaves 1200, so the nice factor is 0.5. A purse of
// 1900 covers half of the 3800 needed: the must factor is 0.5 and wishes get nothing.
cl_AIDynasty::st_BudgetShare cl_AIDynasty::ShareMoney(float purse, int totalMust, int totalNice,
                                                      int reserve, bool shadow) {
  st_BudgetShare share;
  // Whole coins, as the budgets are. A purse in debt counts as empty: a negative factor would
  // make negative budgets, which the buildings cannot hold.
  long long money = std::max(0LL, static_cast<long long>(purse));
  long long const need = static_cast<long long>(totalMust) + reserve;
  if (need > money) {
    if (shadow) {
      // A shadow dynasty receives its shortfall plus a tenth: 1900 missing gives about 2090. The
      // factor is then worked out as if the need were exactly met.
      share.m_TopUp = static_cast<float>(need - money) * kShadowTopUp;
      money = need;
    }
    share.m_NiceFactor = 0.0f;
    share.m_MustFactor = need > 0 ? static_cast<float>(money) / static_cast<float>(need) : 1.0f;
  } else if (totalNice + need > money) {
    // Here money is at least need and totalNice exceeds the difference, so the divisor is above
    // zero and the factor lies from 0 to below 1.
    share.m_NiceFactor = static_cast<float>(money - need) / static_cast<float>(totalNice);
  }
  return share;
}

// A flat starting budget, which lasts until the next update replaces it.
void cl_AIDynasty::NotifyBuildingBought(cl_Building* building) {
  if (building) building->SetBudget(kBoughtBudget, false);
}

void cl_AIDynasty::NotifyBuildingSold(cl_Building* building) {
  if (building) building->SetBudget(-1.0f, true);
}

// Prefers a class that a building asks for and nobody young enough has; the set is ordered, so the
// lowest such number wins. Otherwise a class is drawn at random. Without a dynasty, building node
// or world the result is 0.
int cl_AIDynasty::FindGoodClass() {
  if (!m_pDynasty || !m_pDynasty->GetBuildingNode()) return 0;
  std::set<int> wanted;
  for (cl_Building* building : m_pDynasty->Buildings()) {
    int const cls = building->GetCharacterClassType();
    if (cls != 0) wanted.insert(cls);
  }
  std::set<int> present;
  for (int i = 0; i < m_pDynasty->GetMemberCount(); ++i) {
    cl_Sim* member = m_pDynasty->GetMember(i);
    if (!member) continue;
    if (AgeOf(*member) < kMemberAgeLimit) present.insert(member->GetClass());
    cl_Sim* spouse = member->GetSpouse();
    // Spouses and children in the party are left to the member check with its higher limit. At 55
    // a party member still counts, while a spouse outside the party does not.
    if (spouse && !spouse->IsPartyMember() && AgeOf(*spouse) < kRelativeAgeLimit)
      present.insert(spouse->GetClass());
    for (int c = 0; c < member->FamilyGetChildCount(); ++c) {
      cl_Sim* child = member->FamilyGetChild(c);
      if (child && !child->IsPartyMember() && AgeOf(*child) < kRelativeAgeLimit)
        present.insert(child->GetClass());
    }
  }
  for (int cls : wanted) {
    if (!present.count(cls)) return cls;
  }
  cl_OrvelWorld* world = m_pDynasty->GetOrvelWorld();
  if (!world) return 0;
  int drawn = 0;
  for (int i = 0; i < kClassDraws; ++i) {
    drawn = 1 + world->WorldRand(kDrawnClasses, kSyncFile, __LINE__);
    if (!present.count(drawn)) return drawn;
  }
  // When every draw hit a class already present, the last one is returned all the same.
  return drawn;
}

// The object is a member of its dynasty, not a node of the savegame's object graph: only its
// hour counter is written, within the dynasty's record.
bool cl_AIDynasty::Save(kernel::cl_SerializeStream& stream) {
  stream << m_iHoursToBudgetUpdate;
  return true;
}

// The version tested is the dynasty's, because the counter lies within its record. For an older
// record nothing is read and the counter keeps its value.
bool cl_AIDynasty::Load(kernel::cl_SerializeStream& stream) {
  if (stream.GetClassVersion(cl_Dynasty::m_cs) < kFirstDynastyVersionWithAI) return true;
  if (stream.BytesLeft() < 4) return false;
  stream >> m_iHoursToBudgetUpdate;
  return true;
}

}  // namespace yarvo::orvelgameobjects
