/*
 * Runs a dynasty: its controlled members, wider family, employees, buildings, credits, title and
 * death. Create places a new dynasty in the world and gives it colour and number; Init builds the
 * child nodes the other methods look up by index. Members fill their slots from the front without
 * gaps, and much of the code relies on that. The pings drive the rest: by the minute a dynasty
 * without members dies, every five minutes credits, a pending title and stray resources are
 * handled, and hourly come the death check, wages and favours. SetDead takes everything apart,
 * with its dead flag set first.
 */
#include "orvelgameobjects/Dynasty.h"

#include <algorithm>
#include <limits>

#include "kernel/Core.h"
#include "orvelgameobjects/AILabor.h"
#include "orvelgameobjects/AISquad.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/BuildingInfo.h"
#include "orvelgameobjects/Credit.h"
#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/ItemInfo.h"
#include "orvelgameobjects/MovePatternIDs.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/OrvelResource.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/SimMemory.h"
#include "playcore/AIBase.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/Command.h"
#include "playcore/Game.h"
#include "playcore/GameModule.h"
#include "playcore/PathFinder.h"
#include "playcore/PathTerrainTypePreferencePattern.h"
#include "services/Database.h"
#include "services/Log.h"
#include "services/PerfLog.h"
#include "services/SyncLogger.h"
#include "services/Table.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_Dynasty, cl_OrvelObject, 23)

namespace {

// Peers compare the source of each draw and log entry in the sync log by this name and the line.
constexpr char const* kDynastySyncFile = "SourceCode\\SimObjects\\Dynasty";
constexpr int kSyncLogPlayer = 312;
constexpr int kSyncLogCreated = 313;

// Two ranges of colours: ordinary dynasties draw from 0 to 15, shadow dynasties from 16 to 31.
constexpr int kColorsPerRange = 16;
constexpr int kShadowColorStart = 16;
// Five-minute pings from a title request to its grant: one game hour.
constexpr int kGrantPings = 12;
// Hourly checks a homeless computer dynasty survives before the ninth lets it die.
constexpr int kDeathCountdown = 8;
// A buildable resource without a farm of its dynasty within 3500 is sold.
constexpr float kFarmDistanceSquared = 12250000.0f;
// An heir must be older than this: a relative of 15 is passed over, one of 16 can step in.
constexpr int kMinSuccessorAge = 15;
// Row of "Measures" whose "basexp" a bought title rewards.
constexpr int kTitleMeasureRow = 2821;
// Each title has two consecutive labels, one per gender; the number is worked out from the title
// where the label is formatted.
constexpr char const* kTitleLabel = "@L_CHARACTERS_3_TITLES_NAME_+%i";

// Null when no core exists or the node is not a game, so callers have to test the result.
playcore::i_Game* Game() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? yarvo::DynamicCast<playcore::i_Game>(core->FindNode("\\Application\\Game"))
              : nullptr;
}

// The caller passes its own line, so that an entry points to the place that logged it and not to
// this helper.
void SyncLog(int type, int value, int line) {
  services::cl_SyncLogger* log = services::cl_SyncLogger::GetInstance();
  if (log && log->IsActive()) log->AddLog(type, value, kDynastySyncFile, line);
}

// The workshops a title allows; the title is compared as an unsigned number.
int WorkshopLimit(uint32_t title) {
  // Indexed by the title's number: title 3 allows 2 workshops and title 9 allows 45. From 10 on
  // the answer is 999, which a negative title gets too, since it turns into a large unsigned
  // number.
  static constexpr int kLimits[] = {1, 1, 1, 2, 4, 7, 10, 15, 30, 45};
  return title < std::size(kLimits) ? kLimits[title] : 999;
}

// Titles 2 and 3 allow one credit, 4 and 5 two, and 6 upwards three. A lower limit stops new
// credits but leaves the running ones alone.
int CreditLimit(uint32_t title) {
  if (title <= 1) return 0;
  if (title <= 3) return 1;
  if (title <= 5) return 2;
  return 3;
}

kernel::cl_String TitleName(int title) {
  kernel::cl_String name;
  // Title 4 gives label 7, the same number GetNobilityTitleLabel reaches for gender 1.
  name.Format(128, kTitleLabel, title * 2 - 1);
  return name;
}

// Left squared to save the root; the limit it is compared with is squared as well: 3500 * 3500 =
// 12250000.
float DistanceSquared(services::cl_Vector3 const& a, services::cl_Vector3 const& b) {
  float const x = a.x - b.x;
  float const y = a.y - b.y;
  float const z = a.z - b.z;
  return x * x + y * y + z * z;
}

bool IsDeadOrDying(cl_OrvelObject const& object) {
  return object.GetState(STATE_DEAD) || object.GetState(STATE_DYING);
}

// The planner walks this many units per unit of the outdoor pattern's fourth movement value.
constexpr float kPlanningSpeedScale = 40.0f;
// A resource that may still be turned to the item: its distance counts three times, and it is
// expected to yield this much.
constexpr float kConversionDistanceFactor = 3.0f;
constexpr int kConversionYield = 10;

// A member as the sim it is (only sims are ever stored).
cl_Sim* MemberSim(cl_SmartPointer<cl_MovingSimObject> const& held) {
  return static_cast<cl_Sim*>(held.Get());
}

// The office tree of the sim's town; null when it has none.
cl_OfficeTree* OfficeTreeOf(cl_Sim& sim) {
  cl_Settlement* settlement = sim.GetSettlement();
  return settlement ? settlement->GetOfficeTree() : nullptr;
}

}  // namespace

cl_Dynasty::cl_Dynasty() = default;

// Takes nothing over from the other dynasty: members, family and title start from their defaults.
cl_Dynasty::cl_Dynasty(cl_Dynasty const& /*other*/) : cl_OrvelObject() {}

// CleanUp may have run before; the flag keeps it from running a second time.
cl_Dynasty::~cl_Dynasty() {
  if (m_bInitialised) CleanUp();
}

cl_OrvelObject* cl_Dynasty::GetFamilyMember(int index) const {
  if (index < 0 || index >= GetFamilyMemberCount()) return nullptr;
  return m_Family[static_cast<size_t>(index)];
}

// ---- creation and identity ----

cl_Dynasty* cl_Dynasty::Create(cl_OrvelWorld* world, int color, bool player, bool shadow) {
  if (!world) return nullptr;
  auto* dynasty = yarvo::DynamicCast<cl_Dynasty>(
      static_cast<cl_Root*>(world->CreateNewObject("cl_Dynasty", nullptr)));
  if (!dynasty) return nullptr;
  SyncLog(kSyncLogPlayer, player ? 1 : 0, __LINE__);
  SyncLog(kSyncLogCreated, color, __LINE__);
  SyncLog(kSyncLogCreated, dynasty->GetID(), __LINE__);

  // A colour of -1 asks for the lowest free number of the range. A shadow dynasty that finds 16
  // and 17 in use gets 18.
  if (color == -1) {
    // The search below reads this array up to index 31, so kGreyColor must not be less than 31.
    bool used[kGreyColor + 1] = {};
    if (cl_OrvelWorld::t_OrvelObjectList* dynasties =
            world->GetOrvelObjectsExact(static_cast<int>(m_cs))) {
      for (cl_OrvelObject* object : *dynasties) {
        int const number = static_cast<cl_Dynasty*>(object)->m_iColorNumber;
        if (number >= 0 && number <= kGreyColor) used[number] = true;
      }
    }
    int const start = shadow ? kShadowColorStart : 0;
    for (int number = start; number < start + kColorsPerRange; ++number) {
      if (used[number]) continue;
      color = number;
      break;
    }
    // Reached when all sixteen numbers are taken: the colour is then shared with another dynasty.
    // The world's generator is drawn from in this case alone, so peers must agree on the colours
    // in use.
    if (color == -1) color = start + world->WorldRand(kColorsPerRange, kDynastySyncFile, __LINE__);
  }

  world->GetDynastyNode()->AddChild(*dynasty);
  dynasty->m_bShadow = shadow;
  dynasty->SetColor(color);
  // The flag keeps the requested number even when SetColor finds no row for it and falls back to
  // grey.
  dynasty->m_iFlagNumber = color;
  dynasty->SetPlayer(player);
  int const number = world->GetNextDynastyNumber();
  dynasty->m_iDynastyNumber = number;
  // The number is cut to 0 to 31 to keep the shift defined, so numbers 32 apart share a bit: 1 and
  // 33 both give the mask 2.
  dynasty->m_uDynastyMask = 1u << (number & 31);
  dynasty->SetupCheatKey();
  // Every pair of dynasties knows each other from the start, this one itself included.
  if (cl_OrvelWorld::t_OrvelObjectList* dynasties =
          world->GetOrvelObjectsExact(static_cast<int>(m_cs))) {
    for (cl_OrvelObject* object : *dynasties) {
      auto* other = static_cast<cl_Dynasty*>(object);
      other->GetDiplomacy(dynasty->GetID(), true);
      dynasty->GetDiplomacy(other->GetID(), true);
    }
  }
  return dynasty;
}

bool cl_Dynasty::Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) {
  // A second call changes nothing, which keeps the child nodes and the memory from being replaced
  // while in use.
  if (m_bInitialised) return false;
  cl_OrvelObject::Init(world, properties);
  // The index decides which node is which: the getters for employees, buildings and credits go by
  // these slots and not by the names.
  SetChildAt(new kernel::cl_CoreNode("Employees"), kEmployeeNode);
  SetChildAt(new kernel::cl_CoreNode("Buildings"), kBuildingNode);
  SetChildAt(new kernel::cl_CoreNode("Credits"), kCreditNode);
  m_bInitialised = true;
  // A dynasty belongs to itself, so code that asks any object for its dynasty gets an answer here
  // too.
  SetDynasty(this);
  m_AIDynasty.SetDynasty(this);
  m_spMemory = new cl_SimMemory();
  m_spMemory->SetWorld(GetOrvelWorld());
  m_spMemory->SetOwner(this);
  return true;
}

// Drops what ties this dynasty to others: diplomacy records, the AI's pointer back to it and the
// family list. A second call answers false and does nothing.
bool cl_Dynasty::CleanUp() {
  if (!m_bInitialised) return false;
  m_Diplomacy.clear();
  m_TimedDiplomacy.clear();
  m_bRecordsTouched = true;
  cl_OrvelObject::CleanUp();
  m_bInitialised = false;
  m_AIDynasty.SetDynasty(nullptr);
  m_Family.clear();
  return true;
}

void cl_Dynasty::SetColor(int number) {
  services::cl_Database* database = services::cl_Database::GetInstance();
  services::cl_Table const* table = database ? database->GetTable("DynastyColors") : nullptr;
  services::cl_Record const* row = table ? table->GetRecord(number) : nullptr;
  // Without a row the colour becomes a dark grey and the number kGreyColor, whatever was asked
  // for.
  if (!row) {
    m_Color[0] = m_Color[1] = m_Color[2] = 0.3f;
    m_Color[3] = 1.0f;
    m_iColorNumber = kGreyColor;
    return;
  }
  // Table values from 0 to 255 become 0 to 1: 51 turns into 0.2.
  constexpr float kScale = 1.0f / 255.0f;
  m_Color[0] = static_cast<float>(row->GetInt("r")) * kScale;
  m_Color[1] = static_cast<float>(row->GetInt("g")) * kScale;
  m_Color[2] = static_cast<float>(row->GetInt("b")) * kScale;
  m_iColorNumber = number;
}

// Uses the same mask formula as Create; the two must stay in step, or a renumbered dynasty would
// test against the wrong bit.
void cl_Dynasty::SetFlagMask(int number) {
  m_iDynastyNumber = number;
  m_uDynastyMask = 1u << (number & 31);
  SetupCheatKey();
}

void cl_Dynasty::SetPlayer(bool player) {
  m_bPlayer = player;
  // A session value: one peer's ini must not decide who the computer runs.
  bool const totalControl = m_pWorld && m_pWorld->GetSessionInt("DEBUG", "TotalControl", 0) != 0;
  // With total control on, a player's dynasty is run by the computer as well, yet IsPlayer still
  // holds for it.
  UseAI(totalControl || !player);
}

// The strategy is set up again on both changes, to the computer and away from it, and gets null
// when the world has no fitting AI.
void cl_Dynasty::UseAI(bool computer) {
  m_bComputer = computer;
  m_AIStrategy.Init(m_pWorld ? yarvo::DynamicCast<playcore::cl_AIBase>(m_pWorld->GetAI())
                             : nullptr);
}

bool cl_Dynasty::IsLocalPlayer() {
  return m_bPlayer && m_pWorld && m_pWorld->GetLocalPlayerDynasty() == this;
}

void cl_Dynasty::SetupCheatKey() {
  playcore::i_Game* game = Game();
  playcore::cl_GameModule* input = game ? game->GetModuleByName("GeneralInputCtrl") : nullptr;
  // Without the input module there is nobody to tell, and the dynasty works on without the key.
  if (!input) return;
  cl_SmartPointer<playcore::cl_Command> command = new playcore::cl_Command();
  command->SetValueInt("Type", 1);
  command->SetValueInt("DynastyID", GetID());
  // The controller finds the world by its node path: an address would not fit the integer
  // property and would name memory of this process only.
  kernel::cl_String path;
  if (m_pWorld && m_pWorld->GetPath(path)) command->SetValueString("WorldPath", path.GetBuffer());
  input->ProcessCommand(*command);
}

// ---- members and family ----

bool cl_Dynasty::AddMember(cl_Sim& sim) {
  // The dead and dying are refused, so the search for an heir in RemoveMember goes on to the next
  // relative.
  if (IsDeadOrDying(sim)) return false;
  int slot = -1;
  for (int i = 0; i < kMaxMembers; ++i) {
    // A sim already in a slot counts as success and nothing is done twice. The search may end at
    // the first empty slot because no member sits behind a gap.
    if (m_spMembers[i] == &sim) return true;
    if (!m_spMembers[i]) {
      slot = i;
      break;
    }
  }
  if (slot < 0) return false;
  // The first member gives the dynasty its name and becomes the family root. An ID of 0 stands for
  // no root, which is also what SetDead leaves behind.
  if (m_iFamilyRootID == 0) {
    m_iFamilyRootID = sim.GetID();
    SetObjectName(sim.GetLastName());
    SetName(sim.GetName());
  }
  m_spMembers[slot] = &sim;
  sim.SetPartyMember(true);
  AddToFamily(&sim);
  for (cl_Building* building : Buildings()) {
    // The new sim already has its slot, so it can be chosen here. This is how an heir picks up
    // buildings that lost their owner when the last member left.
    if (!building->GetOwnerSim()) FindNewOwner(building);
    // A building that cannot be fully controlled under its present owner passes to the newcomer if
    // the newcomer is able to own it.
    if (!building->CanBeFullyControlled() &&
        cl_Building::CanBeOwnedBy(&sim, building->GetClass(), building->GetType(),
                                  building->GetLevel())) {
      building->SetOwnerSim(&sim);
    }
  }
  return true;
}

bool cl_Dynasty::RemoveMember(cl_Sim& sim) {
  bool found = false;
  for (int i = 0; i < kMaxMembers; ++i) {
    if (m_spMembers[i] != &sim) continue;
    // The slot may hold the last reference to the sim, and it is still used after the slot is
    // overwritten.
    cl_SmartPointer<cl_Sim> keep = &sim;
    sim.SetPartyMember(false);
    // Later members move one place forward to keep the slots without gaps: A, B, C without A
    // becomes B, C. The last slot is then cleared, since the shift leaves its old content in
    // place.
    for (int next = i; next + 1 < kMaxMembers; ++next) m_spMembers[next] = m_spMembers[next + 1];
    m_spMembers[kMaxMembers - 1] = nullptr;
    if (cl_OfficeTree* tree = OfficeTreeOf(sim)) tree->RemoveApplicant(sim.GetID());
    for (cl_Building* building : Buildings()) {
      // Comes after the slots have closed up, so the one who leaves cannot be picked again. With
      // no member left the building gets a null owner until an heir is added.
      if (building->GetOwnerSimID() == sim.GetID()) FindNewOwner(building);
    }
    found = true;
    break;
  }
  // When the last member goes, the first suitable relative in the order of the family list takes
  // over. A dead dynasty looks for no heir; otherwise SetDead would get a new member for each one
  // it removes.
  if (!m_bDead && GetMemberCount() == 0 && !m_Family.empty()) {
    // Walks a copy, because AddMember reaches AddToFamily, which can change the list.
    t_Family const family = m_Family;
    for (cl_OrvelObject* relative : family) {
      auto* heir = yarvo::DynamicCast<cl_Sim>(static_cast<cl_Root*>(relative));
      if (!heir || heir == &sim || !heir->GetCharacterSystem()) continue;
      if (heir->GetCharacterSystem()->GetAge() <= kMinSuccessorAge || heir->GetState(STATE_DEAD))
        continue;
      if (AddMember(*heir)) break;
    }
  }
  return found;
}

// Null for an index out of range and for an empty slot alike.
cl_Sim* cl_Dynasty::GetMember(int index) const {
  if (index < 0 || index >= kMaxMembers) return nullptr;
  return MemberSim(m_spMembers[static_cast<size_t>(index)]);
}

// Stops at the first empty slot, which gives the full count only because RemoveMember closes gaps.
int cl_Dynasty::GetMemberCount() const {
  int count = 0;
  while (count < kMaxMembers && m_spMembers[static_cast<size_t>(count)]) ++count;
  return count;
}

cl_Sim* cl_Dynasty::GetMemberRandom() {
  int const count = GetMemberCount();
  // Leaves before the draw when there is nobody to choose, so the generator does not move on.
  if (count == 0 || !m_pWorld) return nullptr;
  return GetMember(m_pWorld->WorldRand(count, kDynastySyncFile, __LINE__));
}

// The sim's dynasty and mark are set even if it is listed already; only the list entry is kept
// from doubling.
void cl_Dynasty::AddToFamily(cl_Sim* sim) {
  if (!sim) return;
  sim->SetDynasty(this);
  sim->MakeDynastySim(true);
  if (std::find(m_Family.begin(), m_Family.end(), sim) == m_Family.end())
    m_Family.emplace_back(sim);
}

void cl_Dynasty::RemoveFromFamily(cl_Sim* sim) {
  if (!sim) return;
  // Both the member slot and the family entry are released below, and the sim is used in between.
  cl_SmartPointer<cl_Sim> keep = sim;
  // Runs while the sim is still in the family list; RemoveMember skips it by comparison when it
  // looks for an heir.
  RemoveMember(*sim);
  sim->SetDynasty(nullptr);
  sim->MakeDynastySim(false);
  auto const found = std::find(m_Family.begin(), m_Family.end(), sim);
  if (found != m_Family.end()) m_Family.erase(found);
}

void cl_Dynasty::SetFamilyRoot(cl_Sim* sim) { m_iFamilyRootID = sim ? sim->GetID() : 0; }

cl_Sim* cl_Dynasty::GetFamilyRoot() {
  if (!m_pWorld) return nullptr;
  return yarvo::DynamicCast<cl_Sim>(
      static_cast<cl_Root*>(m_pWorld->GetSimByID(m_iFamilyRootID, true)));
}

// ---- employees and buildings ----

kernel::cl_CoreNode* cl_Dynasty::Node(int index) const { return GetChildAt(index); }
kernel::cl_CoreNode* cl_Dynasty::GetEmployeeNode() const { return Node(kEmployeeNode); }
kernel::cl_CoreNode* cl_Dynasty::GetBuildingNode() const { return Node(kBuildingNode); }

// Returns a snapshot in link order, so a loop over it can add or drop links without upsetting its
// own walk. The plain pointers keep no building alive: a caller that kills or sells must hold a
// reference itself.
std::vector<cl_Building*> cl_Dynasty::Buildings() const {
  std::vector<cl_Building*> buildings;
  kernel::cl_CoreNode* node = GetBuildingNode();
  for (int i = 0; node && i < node->GetLinkCnt(); ++i) {
    if (auto* building = yarvo::DynamicCast<cl_Building>(node->GetLinkAt(i)))
      buildings.push_back(building);
  }
  return buildings;
}

void cl_Dynasty::AddEmployee(cl_Sim& sim) {
  kernel::cl_CoreNode* node = GetEmployeeNode();
  if (!node) return;
  node->AddLink(sim);
  sim.SetDynasty(this);
}

void cl_Dynasty::RemoveEmployee(cl_Sim& sim) {
  if (kernel::cl_CoreNode* node = GetEmployeeNode()) node->RemoveLink(sim);
  // The dynasty is cleared even when the node is missing or held no link to the sim.
  sim.SetDynasty(nullptr);
}

// A profession of -1 counts all linked sims.
int cl_Dynasty::GetWorkerCount(int profession) {
  int count = 0;
  kernel::cl_CoreNode* node = GetEmployeeNode();
  for (int i = 0; node && i < node->GetLinkCnt(); ++i) {
    auto* sim = yarvo::DynamicCast<cl_Sim>(node->GetLinkAt(i));
    if (sim && (profession == -1 || sim->GetProfession() == profession)) ++count;
  }
  return count;
}

cl_Sim* cl_Dynasty::GetWorker(int profession, int index) {
  kernel::cl_CoreNode* node = GetEmployeeNode();
  for (int i = 0; node && i < node->GetLinkCnt(); ++i) {
    auto* sim = yarvo::DynamicCast<cl_Sim>(node->GetLinkAt(i));
    if (!sim || (profession != -1 && sim->GetProfession() != profession)) continue;
    // The index counts matching sims, not links: with professions 5, 7, 5, profession 5 and index
    // 1 give the third sim. An index too high or below 0 ends in null.
    if (index-- == 0) return sim;
  }
  return nullptr;
}

// Here 0 stands for any profession, unlike the -1 of GetWorkerCount and GetWorker. The first fit
// in link order wins, so a worker on a measure of low enough priority can be returned ahead of an
// idle one further on.
cl_Sim* cl_Dynasty::FindIdleWorker(int profession, int maxPriority) {
  kernel::cl_CoreNode* node = GetEmployeeNode();
  for (int i = 0; node && i < node->GetLinkCnt(); ++i) {
    auto* sim = yarvo::DynamicCast<cl_Sim>(node->GetLinkAt(i));
    if (!sim || !sim->CanBeControlled(this) || sim->SquadGet()) continue;
    if (profession != 0 && sim->GetProfession() != profession) continue;
    if (sim->GetState(STATE_IDLE)) return sim;
    // With a maxPriority of 0 or less nobody is pulled off a measure.
    if (maxPriority > 0 && sim->GetMeasurePriority() <= maxPriority) return sim;
  }
  return nullptr;
}

cl_OrvelResource* cl_Dynasty::ResourceFind(services::cl_Vector3 const& position, int item,
                                           bool convertible, int& count) {
  // Set before the first exit, so the caller reads 0 whenever null comes back.
  count = 0;
  t_ItemInfo const* info = cl_OrvelWorld::GetItemInfo(item);
  auto* finder =
      m_pWorld ? yarvo::DynamicCast<playcore::cl_PathFinder>(m_pWorld->GetPathFinder()) : nullptr;
  playcore::cl_PathTerrainTypePreferencePattern* pattern =
      finder ? finder->GetPrefPattern(GetMovePatternID(EN_MOVEPATTERN_SIM_OUTDOOR)) : nullptr;
  if (!info || !pattern) return nullptr;
  float const speed =
      pattern->GetMoveValue(playcore::cl_PathTerrainTypePreferencePattern::EN_REACH_PRECISION) *
      kPlanningSpeedScale;
  cl_OrvelWorld::t_OrvelObjectList* resources =
      m_pWorld->GetOrvelObjectsExact(static_cast<int>(cl_OrvelResource::m_cs));
  cl_OrvelResource* best = nullptr;
  float bestScore = 0.0f;
  for (size_t i = 0; resources && i < resources->size(); ++i) {
    auto* resource = static_cast<cl_OrvelResource*>((*resources)[i]);
    cl_Dynasty* owner = resource->GetDynasty();
    // What belongs to another dynasty is left out unless it can be bought or needs no owner.
    if (resource->NeedOwnership() && owner && owner != this && !resource->IsBuyable()) continue;
    bool const conversion = resource->GetItemID() != item;
    // A resource with another item can serve only if the caller allows it, it holds no item yet
    // (-1), it may be changed and it has a type for the item wanted.
    if (conversion && (!convertible || resource->GetItemID() != -1 || !resource->CanBeChanged() ||
                       resource->FindType(item) == -1)) {
      continue;
    }
    float const distance = resource->GetDistanceTo(position);
    // The score is a distance made longer by drawbacks, and the lowest wins. This start value
    // stays for a conversion: at a distance of 100 it scores 300.
    float score = distance * kConversionDistanceFactor;
    int expected = kConversionYield;
    if (!conversion) {
      // Time until the goods are needed: the walk plus the build time. At speed 400, a distance of
      // 800 and a build time of 1 make 3 hours; growth of 2 an hour on a stock of 3 then gives 9
      // expected.
      float const hours = distance / speed + info->buildtime;
      expected = MoneyToInt(resource->GetGrowRate() * hours +
                            static_cast<float>(resource->GetItemCount()));
      // Too small a yield stretches the distance by the missing share: 12 needed, 9 expected and a
      // distance of 800 score 12 * 800 / 9, about 1067. With 12 or more expected the score stays
      // at 800.
      if (expected < info->buildcount) {
        // Nothing to expect is no yield at any distance: a later resource with a yield wins.
        score = expected > 0
                    ? static_cast<float>(info->buildcount) * distance / static_cast<float>(expected)
                    : std::numeric_limits<float>::infinity();
      } else {
        score = distance;
      }
    }
    // The first candidate is kept whatever it yields, so a poor resource still beats none. A later
    // one must yield at least 1 and score strictly lower; a tie stays with the earlier.
    if (best && (expected < 1 || !(score < bestScore))) continue;
    best = resource;
    bestScore = score;
    count = expected;
  }
  return best;
}

// Finds a squad that still needs the sim, asking the members first and then the employees in link
// order. A negative answer from IsNeeded means the squad has no use for the sim.
cl_AISquad* cl_Dynasty::GetSquad(cl_Sim* sim) {
  auto needs = [sim](cl_OrvelObject* holder) -> cl_AISquad* {
    cl_AISquad* squad = holder ? holder->SquadGet() : nullptr;
    return squad && squad->IsNeeded(sim) >= 0 ? squad : nullptr;
  };
  for (auto const& held : m_spMembers) {
    cl_Sim* member = MemberSim(held);
    if (cl_AISquad* squad = needs(member)) return squad;
  }
  kernel::cl_CoreNode* node = GetEmployeeNode();
  for (int i = 0; node && i < node->GetLinkCnt(); ++i) {
    if (cl_AISquad* squad = needs(yarvo::DynamicCast<cl_OrvelObject>(node->GetLinkAt(i))))
      return squad;
  }
  return nullptr;
}

void cl_Dynasty::AddBuilding(cl_Building& building) {
  kernel::cl_CoreNode* node = GetBuildingNode();
  if (!node) return;
  node->AddLink(building);
  building.SetDynasty(this);
}

void cl_Dynasty::RemoveBuilding(cl_Building& building) {
  // Unlinking may drop the last reference, and the building is still told about its lost dynasty.
  cl_SmartPointer<cl_Building> keep = &building;
  if (kernel::cl_CoreNode* node = GetBuildingNode()) node->RemoveLink(building);
  building.SetDynasty(nullptr);
  // Only a living shadow dynasty that has just lost its last workshop goes on to the office test.
  // The dead flag also keeps this from calling SetDead while it is already at work.
  if (!m_bShadow || m_bDead || GetBuildingCount(EN_BUILDINGCLASS_WORKSHOP, -1, nullptr) > 0) return;
  // A shadow dynasty stays while a member serves in an office.
  bool const inOffice = std::any_of(m_spMembers.begin(), m_spMembers.end(),
                                    [](cl_SmartPointer<cl_MovingSimObject> const& member) {
                                      return member && MemberSim(member)->HasOffice();
                                    });
  if (!inOffice) SetDead();
}

// A class or type of -1 and a null settlement leave that test out.
int cl_Dynasty::GetBuildingCount(int cls, int type, cl_Settlement* settlement) {
  int count = 0;
  for (cl_Building* building : Buildings()) {
    if (cls != -1 && building->GetClass() != cls) continue;
    if (type != -1 && building->GetType() != type) continue;
    if (settlement && building->GetSettlementId() != settlement->GetID()) continue;
    ++count;
  }
  return count;
}

cl_Building* cl_Dynasty::GetRandomBuilding(int cls, int type) {
  std::vector<cl_Building*> matches;
  for (cl_Building* building : Buildings()) {
    if (cls != -1 && building->GetClass() != cls) continue;
    if (type != -1 && building->GetType() != type) continue;
    if (!building->GetState(STATE_DEAD)) matches.push_back(building);
  }
  // The draw is made once, over the finished list, and not at all when nothing matches. Peers
  // therefore need the same links in the same order.
  if (matches.empty() || !m_pWorld) return nullptr;
  return matches[static_cast<size_t>(
      m_pWorld->WorldRand(static_cast<int>(matches.size()), kDynastySyncFile, __LINE__))];
}

void cl_Dynasty::KickOthersFromBuildings() {
  for (cl_Building* building : Buildings()) building->EvacuateBuilding(true);
}

void cl_Dynasty::FindNewOwner(cl_Building* building) {
  // While the world shuts down, owners are left as they are.
  if (!building || (m_pWorld && m_pWorld->Shutdown())) return;
  int const cls = building->GetClass();
  int const type = building->GetType();
  int const level = building->GetLevel();
  for (auto const& held : m_spMembers) {
    cl_Sim* member = MemberSim(held);
    if (member && cl_Building::CanBeOwnedBy(member, cls, type, level)) {
      building->SetOwnerSim(member);
      return;
    }
  }
  // Nobody qualifies, so the first member becomes owner all the same; without members this passes
  // null.
  building->SetOwnerSim(MemberSim(m_spMembers[0]));
}

int cl_Dynasty::GetMaxWorkshopCount() const {
  return WorkshopLimit(static_cast<uint32_t>(m_eNobilityTitle));
}

bool cl_Dynasty::CanBuildWorkshop() {
  // Strictly below the limit: title 3 allows 2, so a dynasty with one workshop may build and one
  // with two may not.
  return GetBuildingCount(EN_BUILDINGCLASS_WORKSHOP, -1, nullptr) < GetMaxWorkshopCount();
}

// Answers whether the kind of building is open to the dynasty and a member could own it. The
// number of workshops a title allows is not counted here; CanBuildWorkshop does that.
bool cl_Dynasty::CanBuildBuilding(t_BuildingInfo const* info) {
  if (!info) return false;
  if (cl_OrvelWorld::s_bPlayerHasTotalControl) return true;
  if (info->buildmode == EN_BUILDMODE_NONE || !info->isbuildable) return false;
  switch (info->class_) {
    case EN_BUILDINGCLASS_LIVINGROOM:
      if (info->type != EN_BUILDINGTYPE_RESIDENCE) return false;
      break;
    case EN_BUILDINGCLASS_WORKSHOP:
      break;
    case EN_BUILDINGCLASS_PUBLICBUILDING: {
      // A member with this impact may build without the ownership test. If no member has it, or
      // the name is unknown and gives a negative ID, the case falls through to that test.
      int const impact = playcore::lookup::impact::Name2ID("BuildPublicBuildings");
      for (auto const& held : m_spMembers) {
        cl_Sim* member = MemberSim(held);
        if (member && impact >= 0 && member->GetImpact(static_cast<uint32_t>(impact)) != 0.0f)
          return true;
      }
      break;
    }
    case EN_BUILDINGCLASS_RESOURCE:
      if (info->type != EN_BUILDINGTYPE_BUILDABLERESOURCE) return false;
      break;
    // No member has to qualify as owner for these.
    case EN_BUILDINGCLASS_MILITARY:
      return true;
    default:
      return false;
  }
  for (auto const& held : m_spMembers) {
    cl_Sim* member = MemberSim(held);
    if (member && cl_Building::CanBeOwnedBy(member, info->class_, info->type, info->level))
      return true;
  }
  return false;
}

bool cl_Dynasty::CanBuildBuilding(int proto) {
  return CanBuildBuilding(cl_OrvelWorld::GetBuildingInfo(proto));
}

// ---- credits ----

bool cl_Dynasty::CreditStart(cl_Credit* credit) {
  kernel::cl_CoreNode* node = CreditGet();
  if (!node || !credit) return false;
  // SetChildAt takes the credit from the sim's offer node, which may have held the only other
  // reference.
  cl_SmartPointer<cl_Credit> keep = credit;
  // The limit is read at every step: a title won or lost meanwhile counts at once.
  for (int slot = 0; slot < GetMaxCredits(); ++slot) {
    if (node->GetChildAt(slot)) continue;
    // The money is booked before the credit gets its slot, so a payout that fails leaves the offer
    // where it was. With a limit of 2 and slot 0 in use, the credit lands in slot 1.
    if (!credit->Start(this)) continue;
    node->SetChildAt(credit, slot);
    return true;
  }
  return false;
}

bool cl_Dynasty::CreditStop(int slot) {
  cl_Credit* credit = CreditGet(slot);
  // PayBack refuses a credit that is not in progress, and the slot then stays as it is.
  if (!credit || !credit->PayBack(this)) return false;
  CreditGet()->SetChildAt(nullptr, slot);
  return true;
}

cl_Credit* cl_Dynasty::CreditGet(int slot) const {
  kernel::cl_CoreNode* node = CreditGet();
  return node && slot >= 0 ? yarvo::DynamicCast<cl_Credit>(node->GetChildAt(slot)) : nullptr;
}

kernel::cl_CoreNode* cl_Dynasty::CreditGet() const { return Node(kCreditNode); }

// Counts slots, empty ones between credits included. For the number of credits use
// CreditGetRunningCount.
int cl_Dynasty::CreditCount() const {
  kernel::cl_CoreNode* node = CreditGet();
  return node ? node->GetChildCnt() : 0;
}

// An ended credit leaves its slot empty, so slots are tested one by one: credits in 0 and 2 with 1
// empty give 2 where CreditCount gives 3.
int cl_Dynasty::CreditGetRunningCount() const {
  int running = 0;
  for (int slot = 0; slot < CreditCount(); ++slot) running += CreditGet(slot) ? 1 : 0;
  return running;
}

int cl_Dynasty::GetMaxCredits() const {
  return CreditLimit(static_cast<uint32_t>(m_eNobilityTitle));
}

// ---- titles and memory ----

bool cl_Dynasty::SetNobilityTitle(en_NobilityTitle title, bool immediate, int applicantID) {
  if (immediate) return AcceptNobilityTitle(title);
  m_iTitleApplicantID = applicantID;
  // A new request replaces the pending one and starts the full wait again. The false returned
  // means that the title is not granted yet.
  m_iGrantCountdown = kGrantPings;
  m_ePendingTitle = title;
  return false;
}

// A title without a script, or a missing database, gives an empty string, which the callers take
// as nothing to run.
kernel::cl_String cl_Dynasty::TitleScript(int title) {
  services::cl_Database* database = services::cl_Database::GetInstance();
  char const* script =
      database ? database->GetRecordString("NobilityTitle", title, "script") : nullptr;
  return script ? script : "";
}

void cl_Dynasty::RunTitleScript(int title, char const* function) {
  kernel::cl_String const script = TitleScript(title);
  if (script.IsEmpty()) return;
  // The script finds the dynasty under this alias, so it must be set before the run.
  GetAliasDataHolder()->AddAlias("TitleHolder", this, false);
  std::vector<services::cl_Variant> const none;
  RunScriptUnscheduled(script, function, &none, nullptr);
}

bool cl_Dynasty::AcceptNobilityTitle(en_NobilityTitle title) {
  if (title == NOBILITY_NONE) return false;
  cl_Sim* applicant = m_pWorld ? yarvo::DynamicCast<cl_Sim>(static_cast<cl_Root*>(
                                     m_pWorld->GetObjectByID(m_iTitleApplicantID)))
                               : nullptr;
  // The old title is kept here, because the messages at the end still compare with it after the
  // member has changed.
  int const current = m_eNobilityTitle;
  if (current > title) {
    // Going down, the script runs for each rank given up and not for the one reached: from 5 to 3
    // it runs for 5, then 4.
    for (int rank = current; rank > title; --rank) RunTitleScript(rank, "LooseTitle");
    cl_OrvelWorld::t_Arguments names = {services::cl_Variant(TitleName(current).GetBuffer()),
                                        services::cl_Variant(TitleName(title).GetBuffer())};
    cl_OrvelWorld::ShowHudNewsMessage(this, applicant, nullptr, "politics", -1.0f,
                                      "@L_CHARACTERS_3_TITLES_AQUIRE_MESSAGES_LOOSE_TITLE_HEAD",
                                      "@L_CHARACTERS_3_TITLES_AQUIRE_MESSAGES_LOOSE_TITLE_BODY",
                                      names);
  } else if (current < title) {
    services::cl_Database* database = services::cl_Database::GetInstance();
    int const experience =
        database ? database->GetRecordInt("Measures", kTitleMeasureRow, "basexp") : 0;
    // Going up, the rank held is left out and the new one included: from 3 to 5 the scripts of 4
    // and 5 run in that order.
    for (int rank = current + 1; rank <= title; ++rank) {
      // A rank without a script brings no experience either.
      if (TitleScript(rank).IsEmpty()) continue;
      RunTitleScript(rank, "TakeTitle");
      if (!applicant) continue;
      // "Owner" is a name the framework reserves; the title's experience goes to the applicant.
      GetAliasDataHolder()->AddAlias("Owner", applicant, true);
      // The title passed is the one finally reached, also for the ranks in between: from 3 to 5
      // both calls get 5.
      std::vector<services::cl_Variant> const arguments = {
          services::cl_Variant("Owner"), services::cl_Variant(experience),
          services::cl_Variant(static_cast<int>(title))};
      RunScriptUnscheduled("library/xp.lua", "BuyNobilityTitle", &arguments, nullptr);
    }
  }
  // Set after the scripts, which therefore still find the old title on the dynasty.
  if (title != current) m_eNobilityTitle = title;
  // The deed is shown for a title equal to the present one too, but not after a loss.
  if (applicant && current <= title) {
    if (title >= NOBILITY_PATRIZIER) {
      cl_OrvelWorld::t_Arguments deed = {services::cl_Variant(applicant->GetID())};
      cl_OrvelWorld::ShowHudNewsMessage(
          this, applicant, "panel_nobility_title_deed", "politics", -1.0f,
          "@L_CHARACTERS_3_TITLES_AQUIRE_MESSAGES_DOCUMENT_HEADER",
          "@L_CHARACTERS_3_TITLES_AQUIRE_MESSAGES_DOCUMENT_HIGH", deed);
    } else if (cl_Settlement* settlement = applicant->GetSettlement()) {
      cl_OrvelWorld::t_Arguments deed = {services::cl_Variant(applicant->GetID()),
                                         services::cl_Variant(settlement->GetID())};
      cl_OrvelWorld::ShowHudNewsMessage(
          this, applicant, "panel_nobility_title_deed", "politics", -1.0f,
          "@L_CHARACTERS_3_TITLES_AQUIRE_MESSAGES_DOCUMENT_HEADER",
          "@L_CHARACTERS_3_TITLES_AQUIRE_MESSAGES_DOCUMENT_LOW", deed);
    }
  }
  return true;
}

void cl_Dynasty::GetNobilityTitleLabel(kernel::cl_String& out, int title, int gender) {
  // Title 3 gives label 4 for gender 0 and 5 for gender 1. A title of -1 is passed on as -1 and
  // skips the sum.
  out.Format(128, kTitleLabel, title == -1 ? -1 : title * 2 - 2 + gender);
}

int cl_Dynasty::GetOfficePrivilege(en_OfficePrivilege privilege) {
  // Starts from the least that holds without an office, so a dynasty with no office holder still
  // gets a valid answer; members in office can only raise it.
  int best = cl_OfficeTree::GetMinOfficePrivilege(privilege);
  for (auto const& held : m_spMembers) {
    cl_Sim* member = MemberSim(held);
    if (!member || !member->HasOffice()) continue;
    cl_OfficeTree* tree = OfficeTreeOf(*member);
    if (!tree) continue;
    int settlementID = -1;
    int level = -1;
    int index = -1;
    member->GetOffice(settlementID, level, index);
    best = std::max(best, tree->GetOfficePrivilege(static_cast<unsigned>(level),
                                                   static_cast<unsigned>(index), privilege));
  }
  return best;
}

bool cl_Dynasty::CanCharge(cl_Sim* sim) {
  return sim && m_spMemory && m_spMemory->CountUnusedEvidencesAgainst(sim->GetID()) > 0;
}

// ---- death ----

bool cl_Dynasty::CheckForDeath() {
  // Players and dynasties with this property are spared by this check, though PingMinute still
  // ends them when no member is left.
  if (m_bPlayer || GetProperty("NoDeath")) return false;
  // A shadow dynasty counts as housed, so for it the workshops alone decide.
  int const homes = m_bShadow ? 1 : GetBuildingCount(-1, EN_BUILDINGTYPE_RESIDENCE, nullptr);
  int const workshops = GetBuildingCount(EN_BUILDINGCLASS_WORKSHOP, -1, nullptr);
  if (homes > 0 && workshops > 0) {
    // One check with both home and workshop clears the countdown, and a later loss starts it from
    // the top.
    m_iDeathCountdown = -1;
    return false;
  }
  if (homes == 0) {
    // Homeless members can hold no office in a town, nor apply for one.
    for (auto const& held : m_spMembers) {
      cl_Sim* member = MemberSim(held);
      if (!member || !member->HasOffice()) continue;
      member->SetOffice(nullptr, true);
      if (cl_OfficeTree* tree = OfficeTreeOf(*member)) tree->RemoveApplicant(member->GetID());
    }
  }
  // The first failed check sets 8 and spares the dynasty; the second makes it 7, and the ninth
  // reaches 0 and answers true. A missing workshop counts down just as a missing home does.
  if (m_iDeathCountdown >= 0) return --m_iDeathCountdown < 1;
  m_iDeathCountdown = kDeathCountdown;
  return false;
}

void cl_Dynasty::SetDead() {
  if (m_bDead) return;
  // The members, links and family entries released below may hold the last references to this
  // dynasty.
  cl_SmartPointer<cl_Dynasty> keep = this;
  if (!m_bShadow && !IsLocalPlayer()) {
    cl_OrvelWorld::t_Arguments id = {services::cl_Variant(GetID())};
    cl_OrvelWorld::ShowHudNewsMessage(nullptr, nullptr, nullptr, "intrigue", -1.0f,
                                      "@L_FAMILY_6_DEATH_MSG_DEAD_END_OTHER_DYNASTIES_HEAD_+0",
                                      "@L_DYNASTY_WIPED_OUT_BODY_+0", id);
  }
  // Has to come before the teardown: RemoveMember then seeks no heir, RemoveBuilding does not
  // start another death, and a nested call returns at once.
  m_bDead = true;
  // The others drop their records about it at their next reckoning.
  if (m_pWorld) m_pWorld->NoteDynastyChange();
  for (cl_Building* building : Buildings()) {
    // Selling or killing may release the building, and the snapshot itself holds no reference.
    cl_SmartPointer<cl_Building> held = building;
    // Towers are destroyed, while other buildings change hands without payment.
    if (building->GetType() == EN_BUILDINGTYPE_TOWER) {
      building->Kill();
    } else {
      building->Sell(BM_NOPAY, nullptr);
    }
  }
  if (kernel::cl_CoreNode* node = GetBuildingNode()) node->RemoveAllLinks();
  if (kernel::cl_CoreNode* node = GetEmployeeNode()) {
    // Collected with references first, since firing a sim may change the links being walked.
    std::vector<cl_SmartPointer<cl_Sim>> employees;
    for (int i = 0; i < node->GetLinkCnt(); ++i) {
      if (auto* sim = yarvo::DynamicCast<cl_Sim>(node->GetLinkAt(i))) employees.emplace_back(sim);
    }
    for (cl_SmartPointer<cl_Sim> const& sim : employees) sim->Fire(false);
    node->RemoveAllLinks();
  }
  // Each removal moves the next member into slot 0, so the loop ends when that slot stays empty.
  while (cl_Sim* member = MemberSim(m_spMembers[0])) {
    member->SetValueInt("MissionEnd", 1);
    RemoveMember(*member);
  }
  m_Diplomacy.clear();
  m_TimedDiplomacy.clear();
  if (m_spMemory) m_spMemory->ClearMemory();
  // The members are gone from their slots by now; this releases the relatives who were never in
  // one as well.
  for (cl_OrvelObject* relative : m_Family) {
    if (auto* sim = yarvo::DynamicCast<cl_Sim>(static_cast<cl_Root*>(relative)))
      sim->MakeDynastySim(false);
    relative->SetDynasty(nullptr);
  }
  m_Family.clear();
  m_iFamilyRootID = 0;
  int kills = 0;
  // The world counts only if it already carries this value, and shadow dynasties are left out.
  if (m_pWorld && !m_bShadow && m_pWorld->GetValueInt("DynastyKillCount", kills)) {
    m_pWorld->SetValueInt("DynastyKillCount", kills + 1);
  }
}

// ---- pings and commands ----

void cl_Dynasty::PingMinute() {
  PERFORMACELOGGER("PM_Dynasty");
  if (m_bDead) return;
  // Tested before the other work of the minute, so a dynasty without members ends here and its
  // diplomacy is not counted down.
  if (GetMemberCount() == 0) {
    SetDead();
    return;
  }
  cl_OrvelObject::PingMinute();
  CountDownDiplomacyImpacts();
}

void cl_Dynasty::Ping5Minutes() {
  if (m_bDead) return;
  cl_OrvelObject::Ping5Minutes();
  CalcCapital();
  if (kernel::cl_CoreNode* credits = CreditGet()) {
    for (int slot = 0; slot < credits->GetChildCnt(); ++slot) {
      // Holds the credit through its own ping and the emptying of its slot. A false answer means
      // it is paid back or not running, and the slot becomes free for a new one.
      cl_SmartPointer<cl_Credit> credit = CreditGet(slot);
      if (credit && !credit->Ping5Minutes(this)) credits->SetChildAt(nullptr, slot);
    }
  }
  // A countdown of 0 means that no title is pending. From 12 the twelfth ping reaches 0 and grants
  // the title, so one request is granted once.
  if (m_iGrantCountdown > 0 && --m_iGrantCountdown == 0) {
    AcceptNobilityTitle(static_cast<en_NobilityTitle>(m_ePendingTitle));
  }
  if (!m_bPlayer) {
    // The snapshot is taken once: a resource sold in the loop changes the links but not the list
    // searched for farms.
    std::vector<cl_Building*> const buildings = Buildings();
    for (cl_Building* resource : buildings) {
      if (resource->GetType() != EN_BUILDINGTYPE_BUILDABLERESOURCE) continue;
      bool const farmNear =
          std::any_of(buildings.begin(), buildings.end(), [resource](cl_Building* farm) {
            return farm->GetType() == EN_BUILDINGTYPE_FARM &&
                   DistanceSquared(farm->GetPosition(), resource->GetPosition()) <
                       kFarmDistanceSquared;
          });
      // The resource's own type goes back to none with the resources.
      if (farmNear) continue;
      resource->Sell(BM_NORMAL, nullptr);
      // Its next owner chooses what grows there.
      if (auto* grown = yarvo::DynamicCast<cl_OrvelResource>(resource)) grown->SetType(-1);
    }
  }
  if (cl_AILabor* labor = m_pWorld ? m_pWorld->GetAILabor() : nullptr) labor->CheckProduction(this);
}

void cl_Dynasty::PingHour() {
  if (m_bDead || !m_pWorld) return;
  // Checked before the wages, so a dynasty that dies this hour pays none.
  if (CheckForDeath()) {
    SetDead();
    return;
  }
  PayWages();
  m_AIDynasty.PingHour();
  DecayFavors(m_pWorld->GetTime().Hour());
  CalcDiplomacy();
}

// ---- narrow access (DynastyBasics.h) ----

cl_OrvelObject* DynastyObject(cl_Dynasty* dynasty) { return dynasty; }

cl_OrvelObject const* DynastyObject(cl_Dynasty const* dynasty) { return dynasty; }

cl_Dynasty* AsDynasty(cl_Root* object) { return ::yarvo::DynamicCast<cl_Dynasty>(object); }

// This test and the next answer false for null, so callers can pass an object's dynasty without
// checking it first.
bool DynastyIsPlayer(cl_Dynasty const* dynasty) { return dynasty && dynasty->IsPlayer(); }

bool DynastyIsShadow(cl_Dynasty const* dynasty) { return dynasty && dynasty->IsShadowDynasty(); }

// Returns a reference into the dynasty, so it must not outlive the dynasty.
std::array<float, 4> const& DynastyColor(cl_Dynasty const& dynasty) { return dynasty.GetColor(); }

}  // namespace yarvo::orvelgameobjects
