// The main binding's functions for sims: who a sim is (names, type, gender, age, looks), its
// family and marriage, its courtship and liaison, and its life and death (creation, killing,
// companions, dates and datebook). The character, health, needs and behaviour functions are in
// SimCharacterScriptFunctions.cpp; both tables join here.
#include <string>
#include <vector>

#include "ScriptTables.h"
#include "SimScriptSupport.h"
#include "kernel/String.h"
#include "orvelgameobjects/Animal.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/NobilityTitle.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/ScriptSupport.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/SimCourting.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/Lookup.h"
#include "playcore/TextSystem.h"

extern "C" {
#include "lua.h"
}

namespace yarvo::orvelgameobjects::script {

void PushLastArgument(cl_Call& call) {
  call.PushNil();
  if (call.GetArgCount() < 1) return;
  lua_State* state = call.GetState();
  lua_pushvalue(state, call.GetArgCount());
  lua_replace(state, -2);
}

namespace {

// The highest office of a town: its holder's death is announced as the king's.
constexpr unsigned kKingOffice = 36;
// Dates are filed this many minutes before the time the script names.
constexpr int kDateLeadMinutes = 15;
// A companion starts below its owner.
constexpr float kCompanionDrop = 200.0f;

std::string Utf8(kernel::cl_UnicodeString const& text) {
  kernel::cl_String const utf8 = text.ToUtf8();
  return utf8.GetBuffer() ? utf8.GetBuffer() : "";
}

// ---- identity and names

// GetName(alias Node): the node's printable name.
void GetName(cl_Call& call) { call.PushString(call.Get<kernel::cl_CoreNode>(1)->GetName(true)); }

// SetName(alias Object, string Name): the display name from the label; false for no label.
void SetName(cl_Call& call) {
  char const* label = call.GetString(2);
  if (!*label) return call.PushBool(false);
  call.Get<cl_OrvelObject>(1)->SetObjectName(label);
  call.PushBool(true);
}

// SimGetLastname(alias Sim)
void SimGetLastname(cl_Call& call) {
  call.PushString(Utf8(call.Get<cl_Sim>(1)->GetLastName()).c_str());
}

// SimSetFirstname(alias Sim, string Name) and SimSetLastname: the name is a text label; the
// display name is rebuilt from both names.
void SimSetFirstname(cl_Call& call) {
  char const* label = call.GetString(2);
  if (!*label) return call.PushBool(false);
  call.Get<cl_Sim>(1)->SetFirstName(kernel::cl_String(label));
  call.PushBool(true);
}

void SimSetLastname(cl_Call& call) {
  char const* label = call.GetString(2);
  if (!*label) return call.PushBool(false);
  call.Get<cl_Sim>(1)->SetLastName(kernel::cl_String(label));
  call.PushBool(true);
}

// SimSetFamily(alias Sim Child, [alias Sim Mother], [alias Sim Father]): the child takes the
// father's family name (the mother's without a father), then its parents; either parent may be
// missing, not both.
void SimSetFamily(cl_Call& call) {
  auto* child = call.Get<cl_Sim>(1);
  auto* mother = call.Get<cl_Sim>(2);
  auto* father = call.Get<cl_Sim>(3);
  if (!mother && !father) {
    call.Report("no parent given");
    return call.PushBool(false);
  }
  child->SetLastName((father ? father : mother)->GetLastName());
  child->SetParents(father, mother);
  call.PushBool(true);
}

// SimSetParents(alias Sim Child, alias Sim Father, alias Sim Mother): no name changes.
void SimSetParents(cl_Call& call) {
  call.Get<cl_Sim>(1)->SetParents(call.Get<cl_Sim>(2), call.Get<cl_Sim>(3));
  call.PushBool(true);
}

void GetSimType(cl_Call& call) { call.PushNumber(call.Get<cl_Sim>(1)->GetSimType()); }

void SimGetGender(cl_Call& call) {
  cl_CharacterSystem* character = Character(call, 1);
  if (!character) return;
  call.PushNumber(character->GetGender());
}

void SimGetAge(cl_Call& call) {
  cl_CharacterSystem* character = Character(call, 1);
  if (!character) return;
  call.PushNumber(character->GetAge());
}

// SimSetAge(alias Sim, int Age): the sim's birth year and day of death follow the age (-1 draws
// one).
void SimSetAge(cl_Call& call) {
  cl_CharacterSystem* character = Character(call, 1);
  if (!character) return;
  character->SetAge(call.GetInt(2));
  call.PushBool(true);
}

void SimGetProfession(cl_Call& call) { call.PushNumber(call.Get<cl_Sim>(1)->GetProfession()); }

// ProfessionGetLabel(int Profession, [int Gender = 1])
void ProfessionGetLabel(cl_Call& call) {
  kernel::cl_String label;
  call.PushString(cl_OrvelWorld::en_ProfessionType2Label(call.GetInt(1), call.GetInt(2, 1), label));
}

// SetAppearance(alias Sim, int What, int Value): What 1 is the hat; the model is rebuilt from its
// look. Other values of What do nothing. Pushes nothing.
void SetAppearance(cl_Call& call) {
  if (call.GetInt(2) != 1) return;
  cl_CharacterModel* model = call.Get<cl_Sim>(1)->GetCharModel();
  if (!model) return;
  model->GetDesc().m_HatID = call.GetInt(3);
  model->GetDesc().m_Changed = true;
}

// ---- family and marriage

void SimGetFather(cl_Call& call) { call.HandBack(2, call.Get<cl_Sim>(1)->FamilyGetFather()); }
void SimGetMother(cl_Call& call) { call.HandBack(2, call.Get<cl_Sim>(1)->FamilyGetMother()); }

// SimGetSpouse(alias Sim, [string ResultAlias]) and SimGetBeloved: whether there is one; it is
// handed back only under a given name.
void SimGetSpouse(cl_Call& call) {
  cl_Sim* spouse = call.Get<cl_Sim>(1)->GetSpouse();
  if (call.Has(2)) call.StoreAlias(2, spouse);
  call.PushBool(spouse != nullptr);
}

void SimGetBeloved(cl_Call& call) {
  cl_Sim* beloved = call.Get<cl_Sim>(1)->GetLiaisonSim();
  if (call.Has(2)) call.StoreAlias(2, beloved);
  call.PushBool(beloved != nullptr);
}

// SimGetChildCount fails with -1, SimGetChildrenCount with 0: one body, two rows.
void SimGetChildCount(cl_Call& call) {
  call.PushNumber(call.Get<cl_Sim>(1)->FamilyGetChildCount());
}

// SimGetChild(alias Sim, int Index, string ResultAlias) and SimGetChildren (the name optional):
// the child of the 0-based index.
void SimGetChild(cl_Call& call) {
  int const index = call.GetInt(2);
  call.HandBack(3, index >= 0 ? call.Get<cl_Sim>(1)->FamilyGetChild(index) : nullptr);
}

void SimGetDeadSpouseCount(cl_Call& call) {
  call.PushNumber(call.Get<cl_Sim>(1)->GetDeadSpouseCnt());
}

void SimMarry(cl_Call& call) { call.PushBool(call.Get<cl_Sim>(1)->Marry(call.Get<cl_Sim>(2))); }

// SimGetDivorced(alias Sim A, alias Sim B): the party member's side divorces.
void SimGetDivorced(cl_Call& call) {
  auto* a = call.Get<cl_Sim>(1);
  auto* b = call.Get<cl_Sim>(2);
  cl_Sim* divorcing = !a->IsPartyMember() && b->IsPartyMember() ? b : a;
  call.PushBool(divorcing->GetDivorced());
}

// SimSetDoctorTitle(alias Sim): the sim's character becomes a doctor; whether it is one now.
void SimSetDoctorTitle(cl_Call& call) {
  cl_CharacterSystem* character = Character(call, 1);
  if (!character) return;
  call.Get<cl_Sim>(1)->SetNobilityTitle(NOBILITY_DOCTOR, true);
  call.PushBool(character->IsDoctor());
}

void SimGetPregnant(cl_Call& call) {
  cl_CharacterSystem* character = Character(call, 1);
  if (!character) return;
  call.PushBool(character->GetPregnant());
}

void DoNewBornStuff(cl_Call& call) { call.PushBool(call.Get<cl_Sim>(1)->DoNewBornStuff()); }

// ---- courting and liaison

void CourtingGetMaxCourtingId(cl_Call& call) {
  call.PushNumber(cl_SimCourting::GetMaxCourtingId());
}

void CourtingId2Measure(cl_Call& call) {
  char const* measure = cl_SimCourting::CourtingId2Measure(call.GetInt(1));
  call.PushString(measure ? measure : "");
}

// SimCanStartCourtLover(alias Sim A, alias Sim B): whether A may court B.
void SimCanStartCourtLover(cl_Call& call) {
  call.PushBool(call.Get<cl_Sim>(2)->CanBeCourted(call.Get<cl_Sim>(1)));
}

// SimSetCourtLover([alias Sim A], alias Sim B): "" names the script's own sim.
void SimSetCourtLover(cl_Call& call) {
  auto* a = call.Get<cl_Sim>(1);
  call.PushBool(a && a->SetCourtLover(call.Get<cl_Sim>(2)));
}

void SimGetCourtLover(cl_Call& call) { call.HandBack(2, call.Get<cl_Sim>(1)->GetCourtLover()); }
void SimGetCourtingSim(cl_Call& call) { call.HandBack(2, call.Get<cl_Sim>(1)->GetCourtingSim()); }

void SimIsCourting(cl_Call& call) {
  auto* sim = call.Get<cl_Sim>(1);
  call.PushBool(sim->GetCourtLoverID() >= 1 || sim->GetCourtingSim() != nullptr);
}

void SimReleaseCourtLover(cl_Call& call) {
  call.PushBool(call.Get<cl_Sim>(1)->ReleaseCurrentCourtLover(false, true));
}

void SimGetProgress(cl_Call& call) { call.PushNumber(call.Get<cl_Sim>(1)->GetCourtProgress()); }

// SimSetProgress(alias Sim, int Progress): 1 when set, 0 when refused (the courtship ended).
// The sim reports a refused setting as done once it has ended the courtship: what is left of the
// courtship tells.
void SimSetProgress(cl_Call& call) {
  auto* sim = call.Get<cl_Sim>(1);
  bool const set = sim->SetCourtProgress(call.GetInt(2)) && sim->GetCourtProgress() != -1;
  call.PushNumber(set ? 1 : 0);
}

void SimAddCourtingProgress(cl_Call& call) {
  call.PushBool(call.Get<cl_Sim>(1)->CalcCourtingProgress());
}

// SimDoCourtingAction(alias Sim, int Action, [int Param = 0]): whether it was done and the
// change it gave.
void SimDoCourtingAction(cl_Call& call) {
  int change = 0;
  bool const done =
      call.Get<cl_Sim>(1)->DoCourtingAction(call.GetInt(2), change, call.GetInt(3, 0));
  call.PushBool(done);
  call.PushNumber(change);
}

// SimGetFavourableCourtingAction(alias Sim): the count N of the best actions (at most three,
// value above 0, the lower action on equal values), then the N actions best first.
void SimGetFavourableCourtingAction(cl_Call& call) {
  int values[cl_SimCourting::kActionCount] = {};
  if (!call.Get<cl_Sim>(1)->GetFavourableCourtingAction(values)) return call.PushNumber(0);
  std::vector<int> const chosen = BestCourtingActions(values);
  call.PushNumber(static_cast<double>(chosen.size()));
  for (int action : chosen) call.PushNumber(action);
}

// CalculateCourtingDifficulty(alias Sim A, alias Sim B): fails with the boolean false.
void CalculateCourtingDifficulty(cl_Call& call) {
  call.PushNumber(
      cl_SimCourting::CalculateCourtingDifficulty(*call.Get<cl_Sim>(1), *call.Get<cl_Sim>(2)));
}

void SimGetLiaison(cl_Call& call) { call.HandBack(2, call.Get<cl_Sim>(1)->GetLiaisonSim()); }

// SimArrangeLiaison([alias Sim A], alias Sim B)
void SimArrangeLiaison(cl_Call& call) {
  auto* a = call.Get<cl_Sim>(1);
  call.PushBool(a && a->SetLiaisonSim(call.Get<cl_Sim>(2)));
}

// ---- life, death and companions

// SimCreate(int Type, [alias Building Home], alias Node Destination, string ResultAlias): a new
// sim of any gender, profession and class, at the destination at once.
void SimCreate(cl_Call& call) {
  cl_OrvelWorld* world = call.GetWorld();
  if (!world || !call.GetDataHolder()) return call.PushBool(false);
  cl_Sim* sim = cl_Sim::Create(world, call.Get<cl_Building>(2), call.GetInt(1), en_Gender(-1),
                               en_ProfessionType(0), 6);
  if (!sim) return call.PushBool(false);
  sim->BeamMeUp(call.Get<kernel::cl_CoreNode>(3), true);
  call.HandBack(4, sim);
}

// The killer of a town's highest office holder takes the office, and every player hears of the
// king's death; a killer of no dynasty stands for the owner of its workplace.
void PassOnKingsOffice(cl_Call& call, cl_Sim& victim) {
  cl_Office* office = victim.GetOffice();
  if (!office || office->GetType() != kKingOffice) return;
  auto* killer = yarvo::DynamicCast<cl_Sim>(call.GetContextObject());
  if (!killer || killer == &victim) return;
  if (!killer->IsDynastySim()) {
    auto* workplace = yarvo::DynamicCast<cl_Building>(killer->GetWorkingPlace());
    killer = workplace ? workplace->GetOwnerSim() : nullptr;
    if (!killer || killer == &victim) return;
  }
  if (killer->GetSettlementId() != victim.GetSettlementId() || !killer->CanApplyForEpicOffice(7))
    return;
  int const victimGender =
      victim.GetCharacterSystem() ? victim.GetCharacterSystem()->GetGender() : 1;
  int const killerGender =
      killer->GetCharacterSystem() ? killer->GetCharacterSystem()->GetGender() : 1;
  cl_OrvelWorld::t_Arguments arguments;
  arguments.emplace_back(static_cast<int32_t>(victim.GetID()));
  arguments.emplace_back(static_cast<int32_t>(killer->GetID()));
  cl_OrvelWorld::ShowHudNewsMessage(
      nullptr, &victim, nullptr, "politics", -1.0f,
      victimGender == 0 ? "@L_MESSAGES_KING_DEAD_HEADER_+1" : "@L_MESSAGES_KING_DEAD_HEADER_+0",
      killerGender == 0 ? "@L_MESSAGES_KING_DEAD_BODY_+1" : "@L_MESSAGES_KING_DEAD_BODY_+0",
      arguments);
  killer->SetOffice(office, true);
}

// Kill(alias Object)
void Kill(cl_Call& call) {
  auto* object = call.Get<cl_OrvelObject>(1);
  if (auto* victim = yarvo::DynamicCast<cl_Sim>(object)) PassOnKingsOffice(call, *victim);
  object->Kill();
  call.PushBool(true);
}

void InternalDie(cl_Call& call) { call.PushBool(call.Get<cl_OrvelObject>(1)->InternalDie()); }

void IsDead(cl_Call& call) { call.PushBool(call.Get<cl_OrvelObject>(1)->GetState(STATE_DEAD)); }

// SimIsMortal(alias Sim): true without a sim or character.
void SimIsMortal(cl_Call& call) {
  cl_CharacterSystem* character = call.Get<cl_Sim>(1)->GetCharacterSystem();
  call.PushBool(!character || character->IsMortal());
}

void SimSetMortal(cl_Call& call) {
  cl_CharacterSystem* character = Character(call, 1);
  if (!character) return;
  character->IsMortal(call.GetBool(2));
  call.PushBool(true);
}

// SimCreateCompanion(alias Sim, string Type): a new animal of the kind follows the sim, starting
// below it; 1, or -1 when no animal could be made.
void SimCreateCompanion(cl_Call& call) {
  auto* sim = call.Get<cl_Sim>(1);
  auto* world = yarvo::DynamicCast<cl_OrvelWorld>(sim->GetWorld());
  auto* animal = world ? yarvo::DynamicCast<cl_Animal>(
                             static_cast<cl_Root*>(world->CreateNewObject("cl_Animal", nullptr)))
                       : nullptr;
  if (!animal) {
    call.Report("no animal could be made");
    return call.PushNumber(-1);
  }
  animal->InitCompanion(kernel::cl_String(call.GetString(2)), sim);
  sim->AddCompanion(animal);
  services::cl_Vector3 position = sim->GetPosition();
  position.z -= kCompanionDrop;
  animal->SetPosition(position);
  call.PushNumber(1);
}

// SimDestroyCompanion(alias Sim): -1 when there was none; else the script gets its last
// argument back.
void SimDestroyCompanion(cl_Call& call) {
  if (!call.Get<cl_Sim>(1)->DeleteCompanion()) return call.PushNumber(-1);
  PushLastArgument(call);
}

// SimGetCompanion(alias Sim): the companion's kind; "" without one.
void SimGetCompanion(cl_Call& call) {
  cl_Animal* animal = call.Get<cl_Sim>(1)->GetCompanion();
  if (!animal) return call.PushString("");
  kernel::cl_String const kind = animal->GetAnimalName();
  call.PushString(kind.GetBuffer());
}

// ---- dates and datebook

// SimAddDate(alias Sim, alias Building, string Name, int Time, [string Measure = "Attend"]): an
// appointment a quarter hour before the total minute Time, once.
void SimAddDate(cl_Call& call) {
  auto* building = call.Get<cl_Building>(2);
  if (!building->GetWorld()) return call.PushBool(false);
  char const* measure = call.GetString(5, "Attend");
  cl_OrvelTime time;
  time = call.GetInt(4) - kDateLeadMinutes;
  call.PushBool(call.Get<cl_Sim>(1)->AddDate(building, call.GetString(3), time, EN_SCHEDULE_ONCE, 0,
                                             playcore::lookup::measure::Name2ID(measure)));
}

// SimAddDatebookEntry(alias Sim, int Time, alias Building, string Title, [string Text], args
// ...): with a Text an entry at the total minute Time, its texts made of the labels; without
// one the entry of that time and title goes. Pushes nothing.
void SimAddDatebookEntry(cl_Call& call) {
  auto* sim = call.Get<cl_Sim>(1);
  auto* building = call.Get<cl_Building>(3);
  cl_OrvelTime time;
  time = call.GetInt(2);
  playcore::cl_TextSystem* texts = playcore::cl_TextSystem::GetInstance();
  std::vector<services::cl_Variant> none;
  kernel::cl_UnicodeString title;
  texts->MakeText(title, call.GetString(4), nullptr, none);
  if (!call.Has(5)) {
    call.Report("wrong parameter 5 - 'string' expected.");
    sim->RemoveDatebookEntry(time, title, building);
    return;
  }
  std::vector<services::cl_Variant> arguments;
  ParseArgVector(call.GetState(), 6, arguments);
  kernel::cl_UnicodeString text;
  texts->MakeText(text, call.GetString(5), nullptr, arguments);
  sim->AddDatebookEntry(time, title, text, building);
}

constexpr st_Function kSimScriptFunctionsFunctions[] = {
    // identity and names
    {"GetName", EN_RUN_READER, {Alias(kNode)}, {Text("(null)")}, GetName},
    {"SetName", EN_RUN_WORLD, {Alias(kObject), kString}, {kFalse}, SetName},
    {"SimGetLastname", EN_RUN_READER, {Alias(kSim)}, {kNil}, SimGetLastname},
    {"SimSetFirstname", EN_RUN_WORLD, {Alias(kSim), kString}, {kFalse}, SimSetFirstname},
    {"SimSetLastname", EN_RUN_WORLD, {Alias(kSim), kString}, {kFalse}, SimSetLastname},
    {"SimSetFamily",
     EN_RUN_WORLD,
     {Alias(kSim), OptAlias(kSim), OptAlias(kSim)},
     {kFalse},
     SimSetFamily},
    {"SimSetParents",
     EN_RUN_WORLD,
     {Alias(kSim), Alias(kSim), Alias(kSim)},
     {kFalse},
     SimSetParents},
    {"GetSimType", EN_RUN_READER, {Alias(kSim)}, {Number(-1)}, GetSimType},
    {"SimGetGender", EN_RUN_READER, {Alias(kSim)}, {Number(-1)}, SimGetGender},
    {"SimGetAge", EN_RUN_READER, {Alias(kSim)}, {Number(-1)}, SimGetAge},
    {"SimSetAge", EN_RUN_WORLD, {Alias(kSim), kInt}, {kFalse}, SimSetAge},
    {"SimGetProfession", EN_RUN_READER, {Alias(kSim)}, {Number(-1)}, SimGetProfession},
    {"ProfessionGetLabel", EN_RUN_READER, {kInt, kOptInt}, {Text("")}, ProfessionGetLabel},
    {"SetAppearance", EN_RUN_WORLD, {Alias(kSim), kInt, kInt}, {}, SetAppearance},
    // family and marriage
    {"SimGetFather", EN_RUN_READER, {Alias(kSim), kString}, {kFalse}, SimGetFather},
    {"SimGetMother", EN_RUN_READER, {Alias(kSim), kString}, {kFalse}, SimGetMother},
    {"SimGetSpouse", EN_RUN_READER, {Alias(kSim), kOptString}, {kFalse}, SimGetSpouse},
    {"SimGetBeloved", EN_RUN_READER, {Alias(kSim), kOptString}, {kFalse}, SimGetBeloved},
    {"SimGetChildCount", EN_RUN_READER, {Alias(kSim)}, {Number(-1)}, SimGetChildCount},
    {"SimGetChildrenCount", EN_RUN_READER, {Alias(kSim)}, {Number(0)}, SimGetChildCount},
    {"SimGetChild", EN_RUN_READER, {Alias(kSim), kInt, kString}, {kFalse}, SimGetChild},
    {"SimGetChildren", EN_RUN_READER, {Alias(kSim), kInt, kOptString}, {kFalse}, SimGetChild},
    {"SimGetDeadSpouseCount", EN_RUN_READER, {Alias(kSim)}, {Number(0)}, SimGetDeadSpouseCount},
    {"SimMarry", EN_RUN_WORLD, {Alias(kSim), Alias(kSim)}, {kFalse}, SimMarry},
    {"SimGetDivorced", EN_RUN_WORLD, {Alias(kSim), Alias(kSim)}, {kFalse}, SimGetDivorced},
    {"SimSetDoctorTitle", EN_RUN_WORLD, {Alias(kSim)}, {kFalse}, SimSetDoctorTitle},
    {"SimGetPregnant", EN_RUN_WORLD, {Alias(kSim)}, {kFalse}, SimGetPregnant},
    {"DoNewBornStuff", EN_RUN_WORLD, {Alias(kSim)}, {kFalse}, DoNewBornStuff},
    // courting and liaison
    {"CourtingGetMaxCourtingId", EN_RUN_READER, {}, {}, CourtingGetMaxCourtingId},
    {"CourtingId2Measure", EN_RUN_READER, {kInt}, {Text("")}, CourtingId2Measure},
    {"SimCanStartCourtLover",
     EN_RUN_READER,
     {Alias(kSim), Alias(kSim)},
     {kFalse},
     SimCanStartCourtLover},
    {"SimSetCourtLover", EN_RUN_WORLD, {OptAlias(kSim), Alias(kSim)}, {kFalse}, SimSetCourtLover},
    {"SimGetCourtLover", EN_RUN_READER, {Alias(kSim), kString}, {kFalse}, SimGetCourtLover},
    {"SimGetCourtingSim", EN_RUN_READER, {Alias(kSim), kString}, {kFalse}, SimGetCourtingSim},
    {"SimIsCourting", EN_RUN_READER, {Alias(kSim)}, {kFalse}, SimIsCourting},
    {"SimReleaseCourtLover", EN_RUN_WORLD, {Alias(kSim)}, {kFalse}, SimReleaseCourtLover},
    {"SimGetProgress", EN_RUN_READER, {Alias(kSim)}, {Number(-1)}, SimGetProgress},
    {"SimSetProgress", EN_RUN_WORLD, {Alias(kSim), kInt}, {Number(-1)}, SimSetProgress},
    {"SimAddCourtingProgress", EN_RUN_WORLD, {Alias(kSim)}, {kFalse}, SimAddCourtingProgress},
    {"SimDoCourtingAction",
     EN_RUN_WORLD,
     {Alias(kSim), kInt, kOptInt},
     {kFalse},
     SimDoCourtingAction},
    {"SimGetFavourableCourtingAction",
     EN_RUN_READER,
     {Alias(kSim)},
     {Number(0)},
     SimGetFavourableCourtingAction},
    {"CalculateCourtingDifficulty",
     EN_RUN_READER,
     {Alias(kSim), Alias(kSim)},
     {kFalse},
     CalculateCourtingDifficulty},
    {"SimGetLiaison", EN_RUN_READER, {Alias(kSim), kString}, {kFalse}, SimGetLiaison},
    {"SimArrangeLiaison", EN_RUN_WORLD, {OptAlias(kSim), Alias(kSim)}, {kFalse}, SimArrangeLiaison},
    // life, death and companions
    {"SimCreate",
     EN_RUN_WORLD,
     {kInt, OptAlias(kBuilding), Alias(kNode), kString},
     {kFalse},
     SimCreate},
    {"Kill", EN_RUN_WORLD, {Alias(kObject)}, {kFalse}, Kill},
    {"InternalDie", EN_RUN_WORLD, {Alias(kObject)}, {kFalse}, InternalDie},
    {"IsDead", EN_RUN_READER, {Alias(kObject)}, {kFalse}, IsDead},
    {"SimIsMortal", EN_RUN_READER, {Alias(kSim)}, {kTrue}, SimIsMortal},
    {"SimSetMortal", EN_RUN_WORLD, {Alias(kSim), kBool}, {kFalse}, SimSetMortal},
    {"SimCreateCompanion", EN_RUN_WORLD, {Alias(kSim), kString}, {Number(-1)}, SimCreateCompanion},
    {"SimDestroyCompanion", EN_RUN_WORLD, {Alias(kSim)}, {Number(-1)}, SimDestroyCompanion},
    {"SimGetCompanion", EN_RUN_READER, {Alias(kSim)}, {Text("")}, SimGetCompanion},
    // dates and datebook
    {"SimAddDate",
     EN_RUN_WORLD,
     {Alias(kSim), Alias(kBuilding), kString, kInt, kOptString},
     {kFalse},
     SimAddDate},
    {"SimAddDatebookEntry",
     EN_RUN_WORLD,
     {Alias(kSim), kInt, Alias(kBuilding), kString, kOptString, kRest},
     {},
     SimAddDatebookEntry},
};

}  // namespace

cl_CharacterSystem* Character(cl_Call& call, int index) {
  cl_CharacterSystem* character = call.Get<cl_Sim>(index)->GetCharacterSystem();
  if (!character) {
    call.Report("the sim has no character");
    call.PushFailure();
  }
  return character;
}

std::vector<int> BestCourtingActions(int const (&values)[cl_SimCourting::kActionCount]) {
  std::vector<int> chosen;
  bool taken[cl_SimCourting::kActionCount] = {};
  for (int round = 0; round < 3; ++round) {
    int best = -1;
    for (int action = 0; action < cl_SimCourting::kActionCount; ++action) {
      if (taken[action] || values[action] <= 0) continue;
      if (best < 0 || values[action] > values[best]) best = action;
    }
    if (best < 0) break;
    taken[best] = true;
    chosen.push_back(best);
  }
  return chosen;
}

std::span<st_Function const> GetSimFunctions() {
  static std::vector<st_Function> const rows = [] {
    std::vector<st_Function> all(std::begin(kSimScriptFunctionsFunctions),
                                 std::end(kSimScriptFunctionsFunctions));
    std::span<st_Function const> const character = GetSimCharacterFunctions();
    all.insert(all.end(), character.begin(), character.end());
    return all;
  }();
  return rows;
}

}  // namespace yarvo::orvelgameobjects::script
