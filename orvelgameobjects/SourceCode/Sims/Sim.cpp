/*
 * Builds a person in the game world and looks after its starting values, name, appearance and
 * companion. Create packs the caller's choices into a property holder, and Init looks for the same
 * keys: database templates come first, then the explicit profession and class, then hit points,
 * inventory and rank. Names are drawn from text labels, cached by language for the whole class.
 * The character model is made when first asked for, from the character system's values at that
 * moment. The free functions at the end pass calls through to the class.
 */
#include "orvelgameobjects/Sim.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>

#include "kernel/Core.h"
#include "orvelgameobjects/Animal.h"
#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/CharRenderModel.h"
#include "orvelgameobjects/ImpactEffectMgr.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/ItemInfo.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/SimBasics.h"
#include "orvelgameobjects/SimMoveBehavior.h"
#include "orvelgameobjects/TradeCommands.h"
#include "orvelgameobjects/Vehicle.h"
#include "playcore/Game.h"
#include "playcore/TextSystem.h"
#include "services/Database.h"
#include "services/Log.h"
#include "services/Table.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_Sim, cl_MovingSimObject, cl_Sim::kRecordVersion)

int cl_Sim::ms_SimCount = 0;

namespace {

// Handed to the world with __LINE__ on each random draw here, so a draw carries its place in the
// source.
constexpr char const* kSimSyncFile = "SourceCode\\SimObjects\\SIM";

// The class-wide tables: the need table (filled once from "Needs") and the name lists by
// language with the current name language.
struct st_NeedRow {
  int32_t m_UseNeedObject = 0;
  float m_Growth = 0.0f;
};
// Raised by the first CreateMembers and lowered by FreeStatics, which is what allows the table to
// be read again.
bool g_NeedsLoaded = false;
st_NeedRow g_Needs[cl_Sim::kNeedCount];
std::map<kernel::cl_String, std::unique_ptr<cl_Sim::st_NameLists>> g_NameLists;
kernel::cl_String g_NameLanguage = "english";

// The needs table gives growth per game day; the sim applies it every five game minutes.
constexpr float kGrowthPerFiveMinutes = 0.0034722222f;
// The template every sim gets first in Init, and again in AssignPattern, before a more specific
// one is laid over it.
constexpr int kBaseTemplate = 42;
// Upper limit of draws in CreateFirstname, so a short list whose names are all taken cannot loop
// for ever.
constexpr int kNameTries = 10;
constexpr int kImpactInventorySlots = 2;
constexpr int kImpactMaxHP = 311;
// A person's effect icons stack closer and smaller than a building's.
constexpr float kEffectSpacing = 100.0f;
constexpr float kEffectScale = 0.5f;

// Ranks by weight, walked in this order.
struct st_RankWeight {
  int m_Rank;
  float m_Weight;
};
// The weights add up to 100, so each one reads as a percentage: 5 in 100 sims get rank 5, and 20
// in 100 get rank 1.
constexpr st_RankWeight kRankWeights[] = {
    {5, 5.0f}, {4, 15.0f}, {3, 30.0f}, {2, 30.0f}, {1, 20.0f}};

// Gives null when there is no core or when the node is not a database, so callers test the result
// before they ask for a table.
services::cl_Database* SimDatabase() {
  kernel::cl_Core* core = kernel::cl_Core::GetInstance();
  return core ? yarvo::DynamicCast<services::cl_Database>(core->FindNode("\\Database", false))
              : nullptr;
}

playcore::i_Game* Game() {
  kernel::cl_Core* core = kernel::cl_Core::GetInstance();
  return core ? yarvo::DynamicCast<playcore::i_Game>(core->FindNode("\\Application\\Game", false))
              : nullptr;
}

// All letters lower case, then the first upper case (ASCII letters only, as the names are).
kernel::cl_UnicodeString Capitalised(kernel::cl_UnicodeString name) {
  // Only the very first letter ends up upper case: "ANNA-MARIA" becomes "Anna-maria". Units
  // outside A to Z pass through unchanged.
  for (int i = 0; i < name.GetLength(); ++i) {
    char16_t const unit = name[i];
    if (unit >= u'A' && unit <= u'Z') name.SetAt(i, static_cast<char16_t>(unit - u'A' + u'a'));
  }
  if (name.GetLength() > 0 && name[0] >= u'a' && name[0] <= u'z')
    name.SetAt(0, static_cast<char16_t>(name[0] - u'a' + u'A'));
  return name;
}

kernel::cl_UnicodeString LabelText(char const* label) {
  kernel::cl_UnicodeString text;
  kernel::cl_String resolved;
  int index = 0, maxIndex = -1;
  playcore::cl_TextSystem::GetInstance()->FindText(text, resolved, label, index, maxIndex);
  return text;
}

// The texts of the labels "@L_NAMES_<language>_<kind>_+0" up to the label's highest index.
void ReadNameList(char const* language, char const* kind,
                  std::vector<kernel::cl_UnicodeString>& out) {
  kernel::cl_String label;
  label.Format(128, "@L_NAMES_%s_%s", language, kind);
  // This is an index and not a count, hence the <= below: a highest index of 2 reads the labels
  // +0, +1 and +2, and -1 reads nothing.
  int const count = playcore::cl_TextSystem::GetInstance()->GetMaxIndex(label.GetBuffer());
  for (int i = 0; i <= count; ++i) {
    label.Format(128, "@L_NAMES_%s_%s_+%i", language, kind, i);
    out.push_back(LabelText(label.GetBuffer()));
  }
}

}  // namespace

cl_Sim::cl_Sim() {
  ++ms_SimCount;
  SetTypeFlag(1);
  // The measure rows of an ordinary person; a dynasty sim's are of kind 6.
  m_iMeasureObjectDBID = 1;
  m_CharacterSystem = new cl_CharacterSystem();
}

// CleanUp runs only if Init succeeded and nobody has cleaned up yet, since CleanUp lowers the same
// flag.
cl_Sim::~cl_Sim() {
  ForgetSleepHooks();
  --ms_SimCount;
  if (m_Initialised) CleanUp();
  if (m_CharacterSystem) m_CharacterSystem->CleanUp();
}

// Makes the system on demand, so code that goes through here never has to test for null.
cl_CharacterSystem* cl_Sim::MakeCharacterSystem() {
  if (!m_CharacterSystem) m_CharacterSystem = new cl_CharacterSystem();
  return m_CharacterSystem;
}

// ---- creation ----

cl_Sim* cl_Sim::Create(cl_OrvelWorld* world, kernel::cl_CoreNode* place, int templateID,
                       en_Gender gender, en_ProfessionType profession, int32_t characterClass) {
  // Each choice has a value for "not given" (-1 for gender and template, 0 for class and
  // profession), and such a choice is left out of the holder so that Init picks its own.
  if (!world) return nullptr;
  cl_SmartPointer<kernel::cl_PropTempHolder> properties = new kernel::cl_PropTempHolder();
  if (gender != -1) properties->SetValueInt("Gender", gender);
  if (characterClass != 0 && characterClass != 6) properties->SetValueInt("Template", 1);
  // Written after the default of 1 under the same key, so an explicit template takes its place.
  // Class 3 without a template asks for template 1; class 3 with template 7 asks for 7.
  if (templateID != -1) properties->SetValueInt("Template", templateID);
  if (characterClass != 0) properties->SetValueInt("Class", characterClass);
  if (profession != 0) properties->SetValueInt("Profession", profession);
  auto* sim = yarvo::DynamicCast<cl_Sim>(
      static_cast<cl_Root*>(world->CreateNewObject("cl_Sim", properties)));
  if (!sim) return nullptr;
  // The home has to be set before the names are created, because LoadNames takes the name language
  // from the home's settlement.
  if (place) {
    sim->BeamMeUp(place, true);
    if (cl_Building* building = AsBuilding(place)) sim->SetHome(building);
  }
  sim->CreateFirstname(world);
  sim->CreateSurname(world);
  return sim;
}

void cl_Sim::MakeImpactEffects() {
  if (!m_spImpactEffectMgr) m_spImpactEffectMgr = new cl_ImpactEffectMgr();
  m_spImpactEffectMgr->SetModelStats(kEffectSpacing, kEffectScale);
}

void cl_Sim::CreateMembers() {
  if (!g_NeedsLoaded) {
    // Raised before the lookup, so the table is tried once for all sims; if it is not found, the
    // rows keep their zeros.
    g_NeedsLoaded = true;
    services::cl_Database* database = SimDatabase();
    if (services::cl_Table* table = database ? database->GetTable("Needs") : nullptr) {
      // Row numbers start at 0, so a highest ID of 3 means four rows. Rows beyond kNeedCount are
      // ignored to stay inside the array.
      int const count = std::min(table->GetMaxRecordID() + 1, kNeedCount);
      for (int row = 0; row < count; ++row) {
        services::cl_Record* record = table->GetRecord(row);
        if (!record) continue;
        g_Needs[row].m_UseNeedObject = record->GetInt("useneedobject");
        // A day has 288 steps of five minutes, and the factor is 1/288: a growth of 2.88 per day
        // is stored as about 0.01 per step.
        g_Needs[row].m_Growth = record->GetFloat("growth") * kGrowthPerFiveMinutes;
      }
    }
  }
  cl_Inventory* equipment = GetInventory(INVENTORY_EQUIPMENT);
  // An equipment inventory that already exists keeps its contents and only gets the filter again.
  if (!equipment) {
    cl_SmartPointer<cl_Inventory> made = new cl_Inventory();
    made->SetMaxSlotCnt(4);
    made->SetSlotCapacity(EN_CAPACITY_COUNT, 1);
    AddInventory(made, INVENTORY_EQUIPMENT);
    equipment = made;
  }
  equipment->ApplySlotFilter(&cl_Sim::EquipmentFilter);
}

// A need outside the table grows by 0 and is no error; GetUseNeedObject answers 0 in the same way.
float cl_Sim::GetNeedGrowth(int need) {
  return need >= 0 && need < kNeedCount ? g_Needs[need].m_Growth : 0.0f;
}
int cl_Sim::GetUseNeedObject(int need) {
  return need >= 0 && need < kNeedCount ? g_Needs[need].m_UseNeedObject : 0;
}

bool cl_Sim::Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) {
  CreateMembers();
  // A second Init on a live sim is refused, as is one without a world. The members above have been
  // made by then in either case.
  if (m_Initialised || !world) return false;
  MakeImpactEffects();
  m_CanBeHired = true;
  int profession = 0, characterClass = 0;
  if (properties) {
    properties->GetValueInt("Class", characterClass);
    properties->GetValueInt("Profession", profession);
  }
  // On failure the sim stays uninitialised, so a later CleanUp returns without doing anything.
  if (!cl_MovingSimObject::Init(world, properties)) return false;
  m_Behavior = m_bPartyMember ? kernel::cl_String("DoNothing") : m_StandardBehavior;
  cl_OrvelWorld* orvelWorld = GetOrvelWorld();
  for (float& need : m_Needs)
    need = std::max(world->WorldRandf(1.0f, kSimSyncFile, __LINE__), 0.0f);
  // The character system must be initialised before the templates, which write skills, values and
  // the profession into it.
  cl_CharacterSystem* character = MakeCharacterSystem();
  character->Init(this);
  AssignPropertyTemplate(kBaseTemplate);
  int gender = -1, templateID = 0;
  if (properties && properties->GetValueInt("Gender", gender) && gender != -1)
    character->SetGender(gender);
  if (properties && properties->GetValueInt("Template", templateID))
    AssignPropertyTemplate(templateID);
  // Set after both templates, so that a profession or class given by the caller wins over one that
  // a template chose.
  if (profession != 0) character->SetProfession(profession);
  if (characterClass != 0) character->SetClass(characterClass);
  // Hit points depend on class, level and constitution, and the slots on constitution, so both
  // wait until templates and class are in place.
  SetupMaxHP();
  SetupInventory();
  // Reached with -1 only if neither the caller nor a template chose a gender; odd and even draws
  // then decide it evenly.
  if (character->GetGender() == -1)
    character->SetGender(world->WorldRand(100, kSimSyncFile, __LINE__) % 2 == 1 ? 1 : 0);
  // Rank 0 means not yet set, so a rank that a template gave is kept.
  if (character->GetRank() == 0) {
    float total = 0.0f;
    for (st_RankWeight const& entry : kRankWeights) total += entry.m_Weight;
    // Used when there is no orvel world, or when rounding lets the walk below run off the end of
    // the table.
    int rank = 3;
    if (orvelWorld && total > 0.0f) {
      float r = world->WorldRandf(total, kSimSyncFile, __LINE__);
      // The draw is reduced by each weight it passes. With r = 25: 5 is not above 25, leaving 20;
      // 15 is not above 20, leaving 5; 30 is above 5, so the rank is 3.
      for (st_RankWeight const& entry : kRankWeights) {
        if (entry.m_Weight > r) {
          rank = entry.m_Rank;
          break;
        }
        r -= entry.m_Weight;
      }
    }
    character->SetRank(rank);
  }
  // The controller drives the sim through a person's steps and animations; the sim's model
  // comes to the behaviour with the render data, not here.
  if (cl_MovementCtrl* controller = GetMoveCtrl())
    controller->Init(new cl_SimMoveBehavior(), this, nullptr);
  SetPosition(services::cl_Vector3());
  SetRotation(services::cl_Vector3());
  // Set last, so the flag stands only for a sim that went through the whole setup.
  m_Initialised = true;
  return true;
}

bool cl_Sim::CleanUp() {
  // A second call does nothing and reports false; the destructor relies on the same flag.
  if (!m_Initialised) return false;
  m_Initialised = false;
  StopEmote(-1.0f);
  cl_MovingSimObject::CleanUp();
  m_Courting = nullptr;
  m_CourtingSim = nullptr;
  return true;
}

// ---- names ----

void cl_Sim::SetNameLanguage(char const* language) {
  g_NameLanguage = language ? language : "english";
}

// Destroys the cached lists, so a pointer obtained from LoadNames must not be kept across this
// call.
void cl_Sim::FreeNames() {
  g_NameLists.clear();
  g_NameLanguage = "";
}

void cl_Sim::FreeStatics() {
  FreeNames();
  g_NeedsLoaded = false;
  // Clears the numbers together with the flag, so the next CreateMembers starts from zeros and
  // reads the table afresh.
  std::fill(std::begin(g_Needs), std::end(g_Needs), st_NeedRow());
}

// The language of the home's settlement goes before the class-wide one, and "english" is the last
// resort. A null sim is allowed and skips the settlement. The returned lists belong to the cache,
// not to the caller.
cl_Sim::st_NameLists* cl_Sim::LoadNames(cl_Sim* sim) {
  kernel::cl_String language =
      g_NameLanguage.GetLength() > 0 ? g_NameLanguage : kernel::cl_String("english");
  if (cl_Building* home = sim ? sim->GetHome() : nullptr) {
    if (cl_Settlement* settlement = BuildingObject(home)->GetSettlement()) {
      char const* own = settlement->GetValueString("NameLanguage");
      if (own && *own) language = own;
    }
  }
  auto found = g_NameLists.find(language);
  if (found != g_NameLists.end()) return found->second.get();
  auto lists = std::make_unique<st_NameLists>();
  ReadNameList(language.GetBuffer(), "FEMALE", lists->m_Female);
  ReadNameList(language.GetBuffer(), "MALE", lists->m_Male);
  ReadNameList(language.GetBuffer(), "SURNAMES", lists->m_Surnames);
  // Taken before the move below, which leaves the local pointer empty.
  st_NameLists* kept = lists.get();
  g_NameLists[language] = std::move(lists);
  return kept;
}

void cl_Sim::CreateFirstname(cl_OrvelWorld* world) {
  if (!world) world = GetOrvelWorld();
  st_NameLists* lists = LoadNames(this);
  if (!lists || !world) return;
  // Collects the first names of the mother's other children of the same gender, so that two
  // brothers or two sisters do not normally share a name. Without a known mother it stays empty
  // and the first usable draw is accepted.
  std::vector<kernel::cl_UnicodeString> taken;
  if (auto* mother =
          yarvo::DynamicCast<cl_Sim>(static_cast<cl_Root*>(world->GetObjectByID(m_MotherID)))) {
    for (int32_t id : mother->m_Children) {
      auto* child = yarvo::DynamicCast<cl_Sim>(static_cast<cl_Root*>(world->GetObjectByID(id)));
      if (child && child != this && child->IsMale() == IsMale())
        taken.push_back(child->m_FirstName);
    }
  }
  kernel::cl_UnicodeString name = m_FirstName;
  // Stops at the first name that no sibling has. If all ten draws are taken, the last one is used
  // anyway, so a small list still yields a name.
  for (int attempt = 0; attempt < kNameTries; ++attempt) {
    if (IsMale() && !lists->m_Male.empty())
      name = lists->m_Male[world->WorldRand(static_cast<int>(lists->m_Male.size()), kSimSyncFile,
                                            __LINE__)];
    else if (!lists->m_Female.empty())
      name = lists->m_Female[world->WorldRand(static_cast<int>(lists->m_Female.size()),
                                              kSimSyncFile, __LINE__)];
    // The siblings' names are stored capitalised: compare the drawn one in the same form.
    name = Capitalised(name);
    if (name.GetLength() > 0 && std::find(taken.begin(), taken.end(), name) == taken.end()) break;
  }
  // With nothing to draw from and no earlier name, the sim is left as it was.
  if (name.GetLength() == 0) return;
  m_FirstName = name;
  _SetName();
}

void cl_Sim::CreateSurname(cl_OrvelWorld* world) {
  if (!world) world = GetOrvelWorld();
  st_NameLists* lists = LoadNames(this);
  if (!lists || !world || lists->m_Surnames.empty()) return;
  int const pick =
      world->WorldRand(static_cast<int>(lists->m_Surnames.size()), kSimSyncFile, __LINE__);
  // The surname is held as the object name, which is where _SetName and SaveIni fetch it; there is
  // no separate field for it here.
  SetObjectName(Capitalised(lists->m_Surnames[static_cast<size_t>(pick)]));
  _SetName();
}

void cl_Sim::CreateName(cl_OrvelWorld* world) {
  CreateFirstname(world);
  CreateSurname(world);
}

void cl_Sim::SetFirstName(kernel::cl_UnicodeString const& name) {
  m_FirstName = name;
  _SetName();
}
void cl_Sim::SetFirstName(kernel::cl_String const& label) {
  SetFirstName(LabelText(label.GetBuffer()));
}

void cl_Sim::SetLastName(kernel::cl_UnicodeString const& name) {
  SetObjectName(name);
  _SetName();
}
void cl_Sim::SetLastName(kernel::cl_String const& label) {
  SetLastName(LabelText(label.GetBuffer()));
}

void cl_Sim::SetMaidenName(kernel::cl_String const& label) {
  m_MaidenName = LabelText(label.GetBuffer());
}

// Joins first name and surname into the node's name as UTF-8. It must run after a change to either
// part, as the setters above do, or the node keeps the old full name.
void cl_Sim::_SetName() {
  kernel::cl_UnicodeString full = m_FirstName;
  full += " ";
  full += GetObjectName();
  SetName(full.ToUtf8().GetBuffer());
}

// ---- starting values ----

bool cl_Sim::GetPropertyNameByID(int propertyID, kernel::cl_String& name) {
  services::cl_Database* database = SimDatabase();
  char const* found = propertyID >= 0 && database
                          ? database->GetRecordString("Properties", propertyID, "name")
                          : nullptr;
  if (!found) return false;
  name = found;
  return true;
}

// Applies a flat list of property, minimum and maximum to the sim. A false result may come after
// some triples were already applied, and these are not taken back.
bool cl_Sim::AssignPropertyTemplate(int templateID) {
  services::cl_Database* database = SimDatabase();
  services::cl_Table* table =
      templateID >= 0 && database ? database->GetTable("CharPropertyTemplates") : nullptr;
  services::cl_Record* record = table ? table->GetRecord(templateID) : nullptr;
  std::vector<services::cl_Entry> const* triples = record ? record->GetList("properties") : nullptr;
  cl_OrvelWorld* world = GetOrvelWorld();
  if (!triples || !world) return false;
  // The i + 2 test drops an incomplete triple at the end of the list instead of reading past it.
  for (size_t i = 0; i + 2 < triples->size(); i += 3) {
    int const property = (*triples)[i].GetInt();
    int const minimum = (*triples)[i + 1].GetInt();
    int const maximum = (*triples)[i + 2].GetInt();
    kernel::cl_String name;
    if (!GetPropertyNameByID(property, name)) return false;
    int const type = database->GetRecordInt("Properties", property, "type");
    int value = minimum;
    // A maximum of 0 or below means a fixed value, the minimum. Otherwise both ends are included:
    // 3 and 5 draw 0 to 2 on top of 3, giving 3, 4 or 5.
    if (maximum > 0) {
      if (maximum < minimum) return false;
      value = minimum + world->WorldRand(maximum - minimum + 1, kSimSyncFile, __LINE__);
    }
    // The property's type decides who receives the value: the model's description, the character
    // system, or the sim's own properties by name. Type 9 creates the model if there is none yet.
    switch (type) {
      case 9:
        if (cl_CharacterModel* model = GetCharModel())
          model->GetDesc().InitValue(world, name, value);
        break;
      case 1:
        MakeCharacterSystem()->InitValue(name.GetBuffer(), value);
        break;
      case 8:
        MakeCharacterSystem()->InitSkillValue(name.GetBuffer(), value);
        break;
      case 6:
        // Class 6: the class follows from the profession.
        MakeCharacterSystem()->SetProfession(value);
        MakeCharacterSystem()->SetClass(6);
        break;
      default:
        SetValueInt(name.GetBuffer(), value);
        break;
    }
  }
  return true;
}

bool cl_Sim::AssignPattern(int patternID) {
  services::cl_Database* database = SimDatabase();
  services::cl_Table* table = database ? database->GetTable("CharPatterns") : nullptr;
  services::cl_Record* record = table ? table->GetRecord(patternID) : nullptr;
  if (!record) return false;
  bool ok = AssignPropertyTemplate(kBaseTemplate);
  int const base = record->GetInt("template_base");
  int const detail = record->GetInt("template_detail");
  // The call stands before "&& ok" so that it still runs when an earlier template failed; the
  // failure only shows in the result.
  if (base > 0) ok = AssignPropertyTemplate(base) && ok;
  if (detail > 0) ok = AssignPropertyTemplate(detail) && ok;
  return ok;
}

bool cl_Sim::AssignPattern(kernel::cl_String const& name) {
  services::cl_Database* database = SimDatabase();
  services::cl_Table* table = database ? database->GetTable("CharPatterns") : nullptr;
  if (!table) return false;
  for (int row = 1; row <= table->GetRecordCount(); ++row) {
    services::cl_Record* record = table->GetRecord(row);
    char const* own = record ? record->GetString("name") : nullptr;
    if (own && name == own) return AssignPattern(record->GetInt("id"));
  }
  return false;
}

// Group -1 accepts a row of any group. The result is that of the pattern finally assigned.
bool cl_Sim::AssignRandomPatternGroup(int groupID) {
  services::cl_Database* database = SimDatabase();
  services::cl_Table* table = database ? database->GetTable("CharPatterns") : nullptr;
  cl_OrvelWorld* world = GetOrvelWorld();
  if (!table || !world) return false;
  // Drawing until a row fits never ends for a group that no row carries: refuse it first.
  bool carried = false;
  for (int row = 0; row <= table->GetMaxRecordID() && !carried; ++row) {
    services::cl_Record* record = table->GetRecord(row);
    carried = record && (groupID == -1 || record->GetInt("group_id") == groupID);
  }
  if (!carried) return false;
  int const count = table->GetRecordCount();
  for (;;) {
    services::cl_Record* record =
        table->GetRecord(world->WorldRand(count + 1, kSimSyncFile, __LINE__));
    // A gap in the table or a row of another group just leads to another draw.
    if (!record || (groupID != -1 && record->GetInt("group_id") != groupID)) continue;
    return AssignPattern(record->GetInt("id"));
  }
}

// For a constitution of 5 and level 2, a dynasty sim gets 150 + 36 + 200 = 386 and anyone else 50
// + 12 + 50 = 112. A modifier cannot push constitution below 1.
void cl_Sim::SetupMaxHP() {
  cl_CharacterSystem* character = MakeCharacterSystem();
  int const constitution =
      std::max(1, character->GetUnmodifiedSkillValue(1) + character->GetSkillModifier(1));
  int const level = character->GetLevel();
  float hp = IsDynastySim() ? static_cast<float>(30 * constitution + 18 * level + 200)
                            : static_cast<float>(10 * constitution + 6 * level + 50);
  float const factor = GetImpact(kImpactMaxHP);
  // An impact of 0 or less counts as no factor, so it cannot wipe out the hit points.
  if (factor > 0.0f) hp *= factor;
  SetMaxHP(hp);
}

void cl_Sim::SetupInventory() {
  cl_Inventory* inventory = GetInventory(INVENTORY_STD);
  if (!inventory) return;
  int const constitution = MakeCharacterSystem()->GetUnmodifiedSkillValue(1);
  // The cast cuts toward zero, so a slot is gained only for each full step. Constitution 5 gives
  // -1.5, cut to -1, and with no impact 0 + 1 + 1 = 2 slots.
  int const slots = static_cast<int>(GetImpact(kImpactInventorySlots)) -
                    static_cast<int>(static_cast<float>(constitution) * -0.3f) + 1;
  inventory->SetMaxSlotCnt(slots);
  inventory->SetSlotCapacity(EN_CAPACITY_WEIGHT, 10);
}

bool cl_Sim::EquipmentFilter(int slot, t_ItemInfo const* item) {
  // Inventory slots count from 0 and item slots from 1: slot 0 accepts items whose slot is 1. A
  // null item is refused.
  return item && item->slot == slot + 1;
}

// ---- user settings ----

void cl_Sim::SaveIni() {
  playcore::i_Game* game = Game();
  if (!game) return;
  kernel::cl_String text;
  m_FirstName.GetIniString(text);
  game->SetSettingString("UserConfig", "CharFirstName", text.GetBuffer());
  GetObjectName().GetIniString(text);
  game->SetSettingString("UserConfig", "CharLastName", text.GetBuffer());
  MakeCharacterSystem()->SaveIni(game);
  if (cl_CharacterModel* model = GetCharModel()) model->GetDesc().SaveIni(*game);
}

void cl_Sim::LoadIni() {
  playcore::i_Game* game = Game();
  // The character system is loaded first, because GetCharModel below builds a new model from its
  // class, profession, gender and age. If that fails, the names and looks stay untouched too.
  if (!game || !MakeCharacterSystem()->LoadIni(game)) {
    services::cl_LogSystem::GetInstance()->LogError(
        "@Init invalid user description found - using default values");
    return;
  }
  if (cl_CharacterModel* model = GetCharModel()) model->GetDesc().LoadIni(*game);
  // A missing setting gives null and leaves the current name alone; the surname below is handled
  // alike.
  if (char const* first = game->GetSettingString("UserConfig", "CharFirstName", nullptr)) {
    kernel::cl_UnicodeString name;
    name.SetIniString(first);
    SetFirstName(name);
  }
  if (char const* last = game->GetSettingString("UserConfig", "CharLastName", nullptr)) {
    kernel::cl_UnicodeString name;
    name.SetIniString(last);
    SetLastName(name);
  }
}

// ---- appearance ----

cl_CharacterModel* cl_Sim::GetCharModel() {
  // An existing model is returned as it is, so the values read below count only at the moment of
  // creation.
  if (m_CharModel) return m_CharModel;
  // The frames slept through did not reach a model: the new one counts from the next.
  WakePhysics();
  cl_CharacterSystem* character = MakeCharacterSystem();
  cl_OrvelWorld* world = GetOrvelWorld();
  // A dynasty sim's looks do not follow its profession, so it passes 0.
  int const profession = character->IsDynastySim() ? 0 : character->GetProfession();
  m_CharModel = new cl_CharacterModel();
  m_CharModel->GetDesc() =
      cl_CharacterDesc(world, character->GetClass(), profession, 2, character->GetGender() == 1);
  m_CharModel->GetDesc().m_Age = character->GetAge();
  m_CharModel->SetWorld(world);
  m_CharModel->SetSimID(GetID());
  m_CharModel->SetPosition(GetPosition());
  m_CharModel->SetRotation(GetRotation());
  m_CharModel->InitPhysicsData(0.0f);
  return m_CharModel;
}

bool cl_Sim::InitRenderData() {
  cl_CharacterModel* model = GetCharModel();
  if (!model) return false;
  // A rider hangs on the vehicle's model (a drawn wagon's own), shown.
  if (auto* vehicle = yarvo::DynamicCast<cl_Vehicle>(GetVehicle())) {
    if (drawcore::i_Object3D* carrier = vehicle->GetAttachModel()) {
      model->SetParentObject3D(carrier);
      model->SetVisible(true);
    }
  }
  return cl_MovingSimObject::InitRenderData();
}

void cl_Sim::DeleteCharModel() {
  cl_MovingSimObject::DeleteCharModel();
  if (!m_CharModel) return;
  WakePhysics();
  // This reference keeps the model alive after the member is cleared, until it has been hidden and
  // taken off its parent and scene.
  cl_SmartPointer<cl_CharacterModel> model = m_CharModel;
  m_CharModel = nullptr;
  // Hidden first: the render model returns to the factory's pool, out of its scene.
  model->SetVisible(false);
  model->SetParentObject3D(nullptr);
  model->SetScene(nullptr);
}

// Unlike IsVisible, this never creates a model; it gives null until one exists and has a render
// model.
drawcore::i_Object3D* cl_Sim::GetModel() {
  cl_CharRenderModel* render = m_CharModel ? m_CharModel->GetRenderModel() : nullptr;
  return render ? render->GetObject3D() : nullptr;
}

bool cl_Sim::IsVisible() {
  cl_CharacterModel* model = GetCharModel();
  return model && model->GetRenderModel();
}

void cl_Sim::AddCompanion(cl_Animal* animal) { m_Companion = animal; }

bool cl_Sim::DeleteCompanion() {
  // The local pointer holds the animal through its death and removal, while the member is already
  // empty, so GetCompanion no longer hands it out.
  cl_SmartPointer<cl_Animal> const animal = m_Companion.Get();
  m_Companion = nullptr;
  if (!animal) return false;
  animal->InternalDie();
  animal->InternalRemove();
  return true;
}

cl_Animal* cl_Sim::GetCompanion() const { return m_Companion.Get(); }

void cl_Sim::SetWorld(playcore::cl_SimWorld* world) {
  auto* old = yarvo::DynamicCast<cl_OrvelWorld>(static_cast<cl_Root*>(GetWorld()));
  // A world that shuts down takes its schedule with it.
  if (old && old != world && !old->Shutdown()) {
    // AddDate enters these events with this sim as their receiver; left behind, the old world's
    // schedule would go on sending the sim to work.
    if (cl_SimSchedule* schedule = old->GetSchedule())
      schedule->RemoveEventsByName(this, "GOTO_WORK");
  }
  cl_MovingSimObject::SetWorld(world);
}

bool cl_Sim::SetInvisible(bool invisible) {
  cl_OrvelWorld* world = GetOrvelWorld();
  if (!m_CharModel || !world) return false;
  // The wish is recorded even for the local player's own sims, whose model is then left as it is.
  // A sim without a dynasty (-1) is hidden from everyone.
  m_Invisible = invisible;
  // The local player always sees its own sims.
  if (GetDynastyId() == -1 || GetDynastyId() != world->GetLocalPlayerDynastyId())
    m_CharModel->SetOverrideVisibility(!invisible);
  return true;
}

// ---- narrow access (SimBasics.h) ----

st_ObjectCreateStruct& SimClass() { return cl_Sim::m_cs; }

cl_Sim* CreateSim(cl_OrvelWorld* world, kernel::cl_CoreNode* place, int templateID, int32_t gender,
                  int32_t profession, int32_t characterClass) {
  return cl_Sim::Create(world, place, templateID, gender, profession, characterClass);
}

// The conversion to the base class needs the full definition of cl_Sim, which callers of the
// narrow header do not have. A null sim stays null.
cl_OrvelObject* SimObject(cl_Sim* sim) { return sim; }

cl_OrvelObject const* SimObject(cl_Sim const* sim) { return sim; }

cl_Sim* AsSim(cl_Root* object) { return ::yarvo::DynamicCast<cl_Sim>(object); }

cl_Sim const* AsSim(cl_Root const* object) { return ::yarvo::DynamicCast<cl_Sim>(object); }

cl_MovingSimObject* SimMover(cl_Sim* sim) { return sim; }

cl_Office* SimOffice(cl_Sim* sim) { return sim ? sim->GetOffice() : nullptr; }

char const* SimHire(cl_Sim* sim, cl_OrvelObject* employer, int32_t profession, bool payHandsel,
                    playcore::cl_Measure* cause) {
  // The sim must not be null: this call goes straight through, without the test its neighbours
  // make.
  return sim->Hire(employer, profession, payHandsel, cause);
}

float SimWage(cl_Sim* sim) { return sim ? sim->GetWage() : 0.0f; }

bool SimIsWorkingTime(cl_Sim* sim) { return sim && sim->IsWorkingTime(); }

float SimHandsel(cl_OrvelObject* employer, int level) {
  return cl_Sim::GetHandsel(employer, level);
}

void SimSetCartDriver(cl_Sim* sim, bool driver) {
  if (sim) sim->SetCartDriver(driver);
}

void SimSetCanBeHired(cl_Sim* sim, bool canBeHired) {
  if (sim) sim->SetCanBeHired(canBeHired);
}

bool SimOfficePlace(cl_Sim const* sim, int& settlementID, int& level, int& index) {
  if (!sim) return false;
  // Fills the three outputs before HasOffice is asked, so a caller should use them only when the
  // result is true. A null sim leaves them untouched.
  sim->GetOffice(settlementID, level, index);
  return sim->HasOffice();
}

bool SimSetOffice(cl_Sim* sim, cl_Office* office, bool flag) {
  return sim && sim->SetOffice(office, flag);
}

cl_CharacterSystem* SimCharacterSystem(cl_Sim const* sim) {
  return sim ? sim->GetCharacterSystem() : nullptr;
}

cl_CharacterModel* SimCharacterModel(cl_Sim const* sim) {
  return sim ? sim->GetCharacterModel() : nullptr;
}

int32_t SimProfession(cl_Sim const* sim) { return sim ? sim->GetProfession() : 0; }

// A null sim gives 0, the same value Init takes for a rank not yet set.
int SimRank(cl_Sim* sim) { return sim ? sim->GetRank() : 0; }

en_CharacterClassType SimCharacterClass(cl_Sim const* sim) {
  return sim ? sim->GetClass() : en_CharacterClassType(0);
}

int SimLevel(cl_Sim const* sim) { return sim ? sim->GetLevel() : 0; }

en_NobilityTitle SimNobilityTitle(cl_Sim* sim) {
  return sim ? sim->GetNobilityTitle() : en_NobilityTitle(0);
}

bool SimSetNobilityTitle(cl_Sim* sim, en_NobilityTitle title, bool immediate) {
  return sim && sim->SetNobilityTitle(title, immediate);
}

bool SimIsDynastySim(cl_Sim const* sim) { return sim && sim->IsDynastySim(); }

bool SimIsMale(cl_Sim const* sim) { return sim && sim->IsMale(); }

bool SimSetHome(cl_Sim* sim, cl_Building* home) { return sim && sim->SetHome(home); }

void SimChangeReligionTo(cl_Sim* sim, int religion, cl_Building* church) {
  if (sim) sim->ChangeReligionTo(religion, church);
}

bool SimIsInsideBuilding(cl_Sim* sim) { return sim && sim->IsInsideBuilding(); }

void SimSetHandObject(cl_Sim* sim, bool right, char const* model) {
  if (sim) sim->SetHandObject(right, model);
}

bool SimConsumeGoods(cl_Sim* sim, bool setKind, int kind) {
  return sim && sim->ConsumeGoods(setKind, kind);
}

int SimTradeMemoryEvents(cl_Sim* sim, cl_Sim* other, cl_Sim* actorFilter, bool unused) {
  return sim ? sim->TradeMemoryEvents(other, actorFilter, unused) : 0;
}

bool SimQuestTalk(cl_Sim* sim, cl_Sim* partner) { return sim && sim->QuestTalk(partner); }

cl_Cutscene* SimCutscene(cl_Sim const* sim) { return sim ? sim->GetCutscene() : nullptr; }

bool SimHasCutsceneRole(cl_Sim* sim, char const* cutsceneName, char const* alias) {
  return sim && sim->HasCutsceneRole(cutsceneName, alias);
}

void FreeSimNames() { cl_Sim::FreeNames(); }

void SetSimNameLanguage(char const* language) { cl_Sim::SetNameLanguage(language); }

// Drops the names and the need table together, for all sims at once.
void FreeSimStatics() { cl_Sim::FreeStatics(); }

}  // namespace yarvo::orvelgameobjects
