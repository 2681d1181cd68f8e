// The office binding: a town's office tree, offices and their holders, applications, council
// sessions and elections. Holders and applicants are kept as object IDs; they are looked up in
// the office's world. Applications and depositions go to the town's council session, the
// cutscene "OfficeSession", whose script runs it.
#include <string>
#include <vector>

#include "ScriptTables.h"
#include "kernel/String.h"
#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/Cutscene.h"
#include "orvelgameobjects/CutsceneMgr.h"
#include "orvelgameobjects/DynastyBasics.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/ScriptSupport.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/AliasDataHolder.h"
#include "services/Database.h"

extern "C" {
#include "lua.h"
}

namespace yarvo::orvelgameobjects::script {

namespace {

// An office itself; kOffice also takes a sim for the office it holds.
st_AliasRole const kOfficeOnly{"OfficeObject", &NarrowTo<cl_Office>};

cl_OfficeTree* TreeOf(cl_Call& call, int index) {
  auto* settlement = call.Get<cl_Settlement>(index);
  return settlement ? settlement->GetOfficeTree() : nullptr;
}

cl_Sim* SimOf(cl_OrvelWorld* world, int id) {
  return world && id > 0 ? yarvo::DynamicCast<cl_Sim>(world->GetObjectByID(id)) : nullptr;
}

cl_Sim* HolderOf(cl_Office* office) {
  return office ? SimOf(office->GetOrvelWorld(), office->GetHolderID()) : nullptr;
}

// The office at Level and Index of the settlement of argument `index`; null for a negative one.
cl_Office* OfficeAt(cl_Call& call, int index, int level, int number) {
  cl_OfficeTree* tree = TreeOf(call, index);
  if (!tree || level < 0 || number < 0) return nullptr;
  return tree->GetOffice(static_cast<unsigned>(level), static_cast<unsigned>(number));
}

// Every office of the tree, levels from 0 up and each level's offices in index order.
template <class F>
void ForEachOffice(cl_OfficeTree& tree, F&& visit) {
  for (unsigned l = 0; l <= tree.GetMaxOfficeLevel(); ++l) {
    cl_OfficeLevel* level = tree.GetOfficeLevel(l);
    for (unsigned i = 0; level && i < level->GetOfficeCnt(); ++i)
      if (cl_Office* office = level->GetOffice(i)) visit(*office);
  }
}

// Every office, levels from the highest down to 0 and each level's offices from the last down.
template <class F>
void ForEachOfficeDownward(cl_OfficeTree& tree, F&& visit) {
  for (int l = static_cast<int>(tree.GetMaxOfficeLevel()); l >= 0; --l) {
    cl_OfficeLevel* level = tree.GetOfficeLevel(static_cast<unsigned>(l));
    for (int i = level ? static_cast<int>(level->GetOfficeCnt()) - 1 : -1; i >= 0; --i)
      if (cl_Office* office = level->GetOffice(static_cast<unsigned>(i))) visit(*office);
  }
}

int ListCount(kernel::cl_CoreNode* list) { return list ? list->GetLinkCnt() : 0; }

// The list alias that argument `nameIndex` names, kept as it is when it exists (the functions
// that append to a list keep its entries), else made.
kernel::cl_CoreNode* ListToAppendTo(cl_Call& call, int nameIndex) {
  char const* name = call.GetAliasName(nameIndex);
  playcore::cl_AliasDataHolder* holder = call.GetDataHolder();
  if (!name || !holder) return nullptr;
  if (auto* list = yarvo::DynamicCast<kernel::cl_CoreNode>(holder->GetAlias(name))) return list;
  return holder->ObtainAliasedList(name);
}

// ---- the offices of a settlement

void SettlementGetOfficeLevelCnt(cl_Call& call) {
  cl_OfficeTree* tree = TreeOf(call, 1);
  call.PushNumber(tree ? tree->GetMaxOfficeLevel() + 1 : 0);
}

void CityGetHighestOfficeLevel(cl_Call& call) {
  cl_OfficeTree* tree = TreeOf(call, 1);
  call.PushNumber(tree ? static_cast<double>(tree->GetMaxOfficeLevel()) : -1.0);
}

void SettlementGetOfficeCnt(cl_Call& call) {
  cl_OfficeTree* tree = TreeOf(call, 1);
  int const level = call.GetInt(2);
  cl_OfficeLevel* found =
      tree && level >= 0 ? tree->GetOfficeLevel(static_cast<unsigned>(level)) : nullptr;
  call.PushNumber(found ? found->GetOfficeCnt() : 0);
}

void SettlementGetOffice(cl_Call& call) {
  call.HandBack(4, OfficeAt(call, 1, call.GetInt(2), call.GetInt(3)));
}

void SettlementGetOfficeHolder(cl_Call& call) {
  call.HandBack(4, HolderOf(OfficeAt(call, 1, call.GetInt(2), call.GetInt(3))));
}

// GetOfficeTypeHolder(alias Object, int OfficeType, string ResultAlias): only a settlement has
// offices to look in.
void GetOfficeTypeHolder(cl_Call& call) {
  auto* settlement = yarvo::DynamicCast<cl_Settlement>(call.GetObject(1));
  cl_OfficeTree* tree = settlement ? settlement->GetOfficeTree() : nullptr;
  call.HandBack(3, HolderOf(tree ? tree->GetOfficeByOfficeType(call.GetInt(2)) : nullptr));
}

// CityGetChairmanList(alias Settlement, string ListAlias): the list is not emptied first, so a
// list that held entries answers true though no office is held.
void CityGetChairmanList(cl_Call& call) {
  cl_OfficeTree* tree = TreeOf(call, 1);
  kernel::cl_CoreNode* list = ListToAppendTo(call, 2);
  if (!tree || !list) return call.PushBool(false);
  ForEachOfficeDownward(*tree,
                        [&](cl_Office& office) { AddToList(list, HolderOf(&office), false); });
  call.PushBool(list->GetLinkCnt() > 0);
}

// ---- offices

void OfficeGetLevel(cl_Call& call) { call.PushNumber(call.Get<cl_Office>(1)->GetLevel()); }
void OfficeGetIdx(cl_Call& call) { call.PushNumber(call.Get<cl_Office>(1)->GetLevelIdx()); }
void OfficeGetHolderId(cl_Call& call) { call.PushNumber(call.Get<cl_Office>(1)->GetHolderID()); }
void OfficeGetHolder(cl_Call& call) { call.HandBack(2, HolderOf(call.Get<cl_Office>(1))); }

// OfficeGetTextLabel([alias Office] or int OfficeNumber, [int Singular = 1]): an alias naming an
// office gives that office's title; anything else is read as a row of "Offices".
void OfficeGetTextLabel(cl_Call& call) {
  lua_State* state = call.GetState();
  cl_Office* office = nullptr;
  if (lua_type(state, 1) == LUA_TSTRING && !lua_isnumber(state, 1)) {
    playcore::cl_AliasDataHolder* holder = call.GetDataHolder();
    office =
        holder ? yarvo::DynamicCast<cl_Office>(holder->GetAlias(lua_tostring(state, 1))) : nullptr;
  }
  kernel::cl_String label;
  if (office) {
    office->GetTitleLabel(label, true);
    return call.PushString(label.GetBuffer());
  }
  services::cl_Database* database = services::cl_Database::GetInstance();
  char const* title =
      database ? database->GetRecordString("Offices", call.GetInt(1), "title") : nullptr;
  std::string text = "_CHARACTERS_3_OFFICES_NAME_";
  if (title) text += title;
  text += call.GetInt(2, 1) != 0 ? "_+0" : "_+1";
  call.PushString(text.c_str());
}

void OfficeGetChargeCost(cl_Call& call) {
  cl_Office* office = call.Get<cl_Office>(1);
  call.PushNumber(
      cl_Office::GetChargeCost(static_cast<int>(office->GetLevel()), office->GetHolderID() != 0));
}

// OfficeGetAccessRights(alias Office, alias Sim, int Rights): every bit asked for must be granted.
void OfficeGetAccessRights(cl_Call& call) {
  cl_Office* office = call.Get<cl_Office>(1);
  cl_OfficeTree* tree = office->GetTree();
  if (!tree) return call.PushBool(false);
  auto const wanted = static_cast<unsigned>(call.GetInt(3));
  unsigned const granted =
      tree->GetOfficeAccessRight(office->GetLevel(), office->GetLevelIdx(), *call.Get<cl_Sim>(2));
  call.PushBool((granted & wanted) == wanted);
}

void OfficeGetApplicantCount(cl_Call& call) {
  call.PushNumber(call.Get<cl_Office>(1)->GetApplicantCnt());
}

void OfficeGetShadowApplicantCount(cl_Call& call) {
  cl_Office* office = call.Get<cl_Office>(1);
  int count = 0;
  for (int i = 0; i < office->GetApplicantCnt(); ++i) {
    cl_Sim* sim = SimOf(office->GetOrvelWorld(), office->GetApplicant(i));
    cl_Dynasty* dynasty = sim ? sim->GetDynasty() : nullptr;
    if (DynastyIsShadow(dynasty)) ++count;
  }
  call.PushNumber(count);
}

// OfficeSetBlock(alias Office, bool Block): true once the flag is set.
void OfficeSetBlock(cl_Call& call) {
  call.Get<cl_Office>(1)->SetBlocked(call.GetBool(2));
  call.PushBool(true);
}

void OfficeRemoveApplicant(cl_Call& call) {
  call.Get<cl_Office>(1)->RemoveApplicant(call.Get<cl_Sim>(2)->GetID());
  call.PushBool(true);
}

// SetOfficePrivileges(alias Office, string Privilege ...): every further text is a privilege.
void SetOfficePrivileges(cl_Call& call) {
  cl_Office* office = call.Get<cl_Office>(1);
  for (int i = 2; i <= call.GetArgCount(); ++i)
    if (char const* name = call.GetString(i, nullptr)) office->AddPrivilege(name);
  call.PushBool(true);
}

// SetOfficeServants(alias Office, string Name, int Count, [int Profession = 17])
void SetOfficeServants(cl_Call& call) {
  cl_Office* office = call.Get<cl_Office>(1);
  cl_OfficeTree* tree = office->GetTree();
  int const count = call.GetInt(3);
  int const profession = call.GetInt(4, 17);
  if (!tree || count < 0 || profession < 0) return call.PushBool(false);
  call.PushBool(tree->SetOfficeServants(office->GetID(), call.GetString(2),
                                        static_cast<unsigned>(count),
                                        static_cast<unsigned>(profession)));
}

// OfficePrepareSessionMembers(alias Office, string ListAlias, int Mode): Mode 1 leaves out the
// applicants, Mode 2 the voters.
void OfficePrepareSessionMembers(cl_Call& call) {
  cl_Office* office = call.Get<cl_Office>(1);
  kernel::cl_CoreNode* list = ListToAppendTo(call, 2);
  if (!list) return call.PushNumber(0);
  int const mode = call.GetInt(3);
  cl_OrvelWorld* world = office->GetOrvelWorld();
  auto applies = [&](int id) {
    for (int i = 0; i < office->GetApplicantCnt(); ++i)
      if (office->GetApplicant(i) == id) return true;
    return false;
  };
  if (mode != 1) {
    for (int i = 0; i < office->GetApplicantCnt(); ++i)
      AddToList(list, SimOf(world, office->GetApplicant(i)), false);
  }
  std::vector<int> voters;
  if (mode != 2 && office->GetVoters(voters)) {
    for (int id : voters)
      if (!applies(id)) AddToList(list, SimOf(world, id), false);
  }
  call.PushNumber(list->GetLinkCnt());
}

// ---- sims and offices

void SimGetOffice(cl_Call& call) { call.HandBack(2, call.Get<cl_Sim>(1)->GetOffice()); }

void SimGetOfficeID(cl_Call& call) {
  cl_Office* office = call.Get<cl_Sim>(1)->GetOffice();
  call.PushNumber(office ? static_cast<double>(office->GetType()) : -1.0);
}

void SimGetOfficeLevel(cl_Call& call) {
  int settlement = 0, level = 0, index = 0;
  call.Get<cl_Sim>(1)->GetOffice(settlement, level, index);
  call.PushNumber(level);
}

void SimGetOfficeIndex(cl_Call& call) {
  int settlement = 0, level = 0, index = 0;
  call.Get<cl_Sim>(1)->GetOffice(settlement, level, index);
  call.PushNumber(index);
}

void SimGetMaxOfficeLevel(cl_Call& call) {
  call.PushNumber(call.Get<cl_Sim>(1)->GetMaxOfficeLevel());
}

void SimGetCityOfOffice(cl_Call& call) {
  cl_Sim* sim = call.Get<cl_Sim>(1);
  int settlementID = 0, level = 0, index = 0;
  sim->GetOffice(settlementID, level, index);
  cl_OrvelWorld* world = sim->GetOrvelWorld();
  cl_Settlement* settlement =
      sim->HasOffice() && settlementID > 0 && world
          ? yarvo::DynamicCast<cl_Settlement>(world->GetObjectByID(settlementID))
          : nullptr;
  call.HandBack(2, settlement);
}

// SimSetOffice(alias Sim, [alias Office]): no office takes the sim's away. Pushes nothing.
void SimSetOffice(cl_Call& call) { call.Get<cl_Sim>(1)->SetOffice(call.Get<cl_Office>(2), true); }

// CityRemoveFromOffice(alias Settlement, alias Sim): pushes nothing.
void CityRemoveFromOffice(cl_Call& call) {
  cl_Sim* sim = call.Get<cl_Sim>(2);
  if (sim->HasOffice()) sim->SetOffice(nullptr, true);
}

cl_OfficeTree* TreeOfSim(cl_Sim& sim) {
  cl_Settlement* settlement = sim.GetSettlement();
  return settlement ? settlement->GetOfficeTree() : nullptr;
}

void SimIsAppliedForOffice(cl_Call& call) {
  cl_Sim* sim = call.Get<cl_Sim>(1);
  cl_OfficeTree* tree = TreeOfSim(*sim);
  unsigned level = 0, index = 0;
  call.PushBool(tree && tree->AppliesForOffice(*sim, level, index));
}

void GetOfficeByApplicant(cl_Call& call) {
  cl_Sim* sim = call.Get<cl_Sim>(1);
  cl_OfficeTree* tree = TreeOfSim(*sim);
  cl_Office* found = nullptr;
  for (int l = tree ? static_cast<int>(tree->GetMaxOfficeLevel()) : -1; l >= 0 && !found; --l) {
    cl_OfficeLevel* level = tree->GetOfficeLevel(static_cast<unsigned>(l));
    for (unsigned i = 0; level && i < level->GetOfficeCnt() && !found; ++i) {
      cl_Office* office = level->GetOffice(i);
      for (int a = 0; office && a < office->GetApplicantCnt(); ++a)
        if (office->GetApplicant(a) == sim->GetID()) found = office;
    }
  }
  call.HandBack(2, found);
}

// ---- applications, sessions and elections

// The council session of the settlement of the building the applicant stands in: found, or
// made with its settlement and council building and started. Null when the applicant stands in
// no building, its town has no schedule or the world no cutscene manager.
cl_Cutscene* CouncilSession(cl_Sim& applicant) {
  cl_OrvelObject* building = BuildingObject(applicant.GetBuilding());
  cl_Settlement* settlement = building ? building->GetSettlement() : nullptr;
  cl_OrvelWorld* world = applicant.GetOrvelWorld();
  cl_CutsceneMgr* sessions = world ? world->GetCutsceneMgr() : nullptr;
  if (!settlement || !settlement->GetSchedule() || !sessions) return nullptr;
  if (cl_Cutscene* session = sessions->GetCutscene("OfficeSession", "settlement", settlement))
    return session;
  cl_Cutscene* session = sessions->CreateCutscene("OfficeSession");
  if (!session) return nullptr;
  session->AddAlias("settlement", settlement);
  session->AddAlias("councilbuilding", building);
  session->CallUnscheduled("Start");
  return session;
}

// SimRunForAnOffice(alias Sim Applicant, alias Office): the session's "AddApplicant" decides.
void SimRunForAnOffice(cl_Call& call) {
  cl_Sim* applicant = call.Get<cl_Sim>(1);
  cl_Office* office = call.Get<cl_Office>(2);
  if (office->GetBlocked()) return call.PushBool(false);
  cl_Cutscene* session = CouncilSession(*applicant);
  if (!session) return call.PushBool(false);
  session->AddAlias("applicant", applicant);
  session->AddAlias("office", office);
  call.PushBool(session->CallUnscheduled("AddApplicant"));
}

// SimApplyDeposition(alias Sim Applicant, alias Sim Defender): the session's "AddDeposition"
// decides, as with an application.
void SimApplyDeposition(cl_Call& call) {
  cl_Sim* applicant = call.Get<cl_Sim>(1);
  cl_Sim* defender = call.Get<cl_Sim>(2);
  cl_Office* office = defender->GetOffice();
  if (!office || office->GetBlocked()) return call.PushBool(false);
  cl_Cutscene* session = CouncilSession(*applicant);
  if (!session) return call.PushBool(false);
  session->AddAlias("applicant", applicant);
  session->AddAlias("defender", defender);
  session->AddAlias("office", office);
  call.PushBool(session->CallUnscheduled("AddDeposition"));
}

// CitySetOfficeApplicant(alias Settlement, alias Sim, alias Office): the office must be one of
// the settlement's.
void CitySetOfficeApplicant(cl_Call& call) {
  cl_OfficeTree* tree = TreeOf(call, 1);
  cl_Office* office = call.Get<cl_Office>(3);
  cl_OfficeLevel* level =
      tree && office->GetTree() == tree ? tree->GetOfficeLevel(office->GetLevel()) : nullptr;
  call.PushBool(level && level->ApplyForOffice(office, *call.Get<cl_Sim>(2)));
}

// CityRemoveApplicant(alias Settlement, alias Sim): pushes nothing.
void CityRemoveApplicant(cl_Call& call) {
  if (cl_OfficeTree* tree = TreeOf(call, 1)) tree->RemoveApplicant(call.Get<cl_Sim>(2)->GetID());
}

// CityPrepareOfficesToVote(alias Settlement, string ListAlias, bool Block)
void CityPrepareOfficesToVote(cl_Call& call) {
  cl_OfficeTree* tree = TreeOf(call, 1);
  kernel::cl_CoreNode* list = ListToAppendTo(call, 2);
  if (!tree || !list) return call.PushNumber(0);
  bool const block = call.GetBool(3);
  ForEachOfficeDownward(*tree, [&](cl_Office& office) {
    if (office.GetApplicantCnt() == 0) return;
    AddToList(list, &office, false);
    if (block) office.SetBlocked(true);
  });
  call.PushNumber(list->GetLinkCnt());
}

// CityGetOfficeSessionMemberList(alias Settlement, string ListAlias, int Mode): Mode 0 the
// holders, voters and the applicants not up for election themselves; Mode 1 holders and voters;
// Mode 2 every applicant. Each sim is listed once.
void CityGetOfficeSessionMemberList(cl_Call& call) {
  auto* settlement = call.Get<cl_Settlement>(1);
  cl_OfficeTree* tree = settlement->GetOfficeTree();
  kernel::cl_CoreNode* list = ObtainList(call, 2);
  if (!tree || !list) return call.PushNumber(0);
  int const mode = call.GetInt(3);
  cl_OrvelWorld* world = settlement->GetOrvelWorld();
  // Whether the sim holds an office of this settlement that is itself up for election.
  auto upForElection = [&](cl_Sim* sim) {
    int settlementID = 0, level = 0, index = 0;
    if (!sim || !sim->HasOffice()) return false;
    sim->GetOffice(settlementID, level, index);
    cl_Office* held =
        settlementID == settlement->GetID() && level >= 0 && index >= 0
            ? tree->GetOffice(static_cast<unsigned>(level), static_cast<unsigned>(index))
            : nullptr;
    return held && held->GetApplicantCnt() > 0;
  };
  ForEachOffice(*tree, [&](cl_Office& office) {
    if (office.GetApplicantCnt() == 0) return;
    if (mode != 2) {
      AddToList(list, HolderOf(&office), true);
      std::vector<int> voters;
      office.GetVoters(voters);
      for (int id : voters) {
        cl_Sim* voter = SimOf(world, id);
        if (!upForElection(voter)) AddToList(list, voter, true);
      }
    }
    if (mode != 1) {
      for (int i = 0; i < office.GetApplicantCnt(); ++i) {
        cl_Sim* applicant = SimOf(world, office.GetApplicant(i));
        if (mode == 0 && upForElection(applicant)) continue;
        AddToList(list, applicant, true);
      }
    }
  });
  call.PushNumber(ListCount(list));
}

// CityEndOfficeElection(alias Settlement, alias Office, [alias Sim Winner]): with an office its
// election ends (true); with an object that is no office every office's election of the
// settlement ends (false).
void CityEndOfficeElection(cl_Call& call) {
  cl_OfficeTree* tree = TreeOf(call, 1);
  if (cl_Office* office = call.Get<cl_Office>(2)) {
    cl_Sim* winner = call.Get<cl_Sim>(3);
    cl_Sim* holder = HolderOf(office);
    if (holder && holder != winner) holder->SetOffice(nullptr, true);
    if (winner) winner->SetOffice(office, true);
    office->ClearApplicants();
    office->SetBlocked(false);
    return call.PushBool(true);
  }
  // A missing office is reported; an object that is no office is not.
  char const* name = call.GetString(2, nullptr);
  playcore::cl_AliasDataHolder* holder = call.GetDataHolder();
  if (!name || !holder || !holder->GetAlias(name))
    call.Report("no alias object with the name %s found", name ? name : "(none)");
  if (tree) {
    ForEachOffice(*tree, [](cl_Office& office) {
      office.ClearApplicants();
      office.SetBlocked(false);
    });
  }
  call.PushBool(false);
}

constexpr st_Function kOfficeScriptBindingFunctions[] = {
    // the offices of a settlement
    {"SettlementGetOfficeLevelCnt",
     EN_RUN_READER,
     {Alias(kSettlement)},
     {Number(0)},
     SettlementGetOfficeLevelCnt},
    {"CityGetHighestOfficeLevel",
     EN_RUN_READER,
     {Alias(kSettlement)},
     {Number(-1)},
     CityGetHighestOfficeLevel},
    {"SettlementGetOfficeCnt",
     EN_RUN_READER,
     {Alias(kSettlement), kInt},
     {Number(0)},
     SettlementGetOfficeCnt},
    {"CityGetOfficeCountAtLevel",
     EN_RUN_READER,
     {Alias(kSettlement), kInt},
     {Number(0)},
     SettlementGetOfficeCnt},
    {"SettlementGetOffice",
     EN_RUN_READER,
     {Alias(kSettlement), kInt, kInt, kString},
     {kFalse},
     SettlementGetOffice},
    {"CityGetOffice",
     EN_RUN_READER,
     {Alias(kSettlement), kInt, kInt, kString},
     {kFalse},
     SettlementGetOffice},
    {"SettlementGetOfficeHolder",
     EN_RUN_READER,
     {Alias(kSettlement), kInt, kInt, kString},
     {kFalse},
     SettlementGetOfficeHolder},
    // Without any object nothing is pushed; the body answers false for an object of no office.
    {"GetOfficeTypeHolder",
     EN_RUN_READER,
     {Alias(kObject), kInt, kString},
     {},
     GetOfficeTypeHolder},
    {"CityGetChairmanList",
     EN_RUN_READER,
     {Alias(kSettlement), kString},
     {kFalse},
     CityGetChairmanList},
    // offices
    {"OfficeGetLevel", EN_RUN_READER, {Alias(kOffice)}, {Number(0)}, OfficeGetLevel},
    {"OfficeGetIdx", EN_RUN_READER, {Alias(kOfficeOnly)}, {Number(-1)}, OfficeGetIdx},
    {"OfficeGetHolderId", EN_RUN_READER, {Alias(kOfficeOnly)}, {Number(0)}, OfficeGetHolderId},
    {"OfficeGetHolder", EN_RUN_READER, {Alias(kOfficeOnly), kString}, {kFalse}, OfficeGetHolder},
    {"OfficeGetTextLabel", EN_RUN_READER, {kAny, kOptInt}, {Text("")}, OfficeGetTextLabel},
    {"OfficeGetChargeCost", EN_RUN_READER, {Alias(kOffice)}, {Number(0)}, OfficeGetChargeCost},
    {"OfficeGetAccessRights",
     EN_RUN_READER,
     {Alias(kOfficeOnly), Alias(kSim), kInt},
     {kFalse},
     OfficeGetAccessRights},
    {"OfficeGetApplicantCount",
     EN_RUN_READER,
     {Alias(kOffice)},
     {Number(0)},
     OfficeGetApplicantCount},
    {"OfficeGetShadowApplicantCount",
     EN_RUN_READER,
     {Alias(kOffice)},
     {Number(0)},
     OfficeGetShadowApplicantCount},
    {"OfficeSetBlock", EN_RUN_WORLD, {Alias(kOfficeOnly), kBool}, {kFalse}, OfficeSetBlock},
    {"OfficeRemoveApplicant",
     EN_RUN_WORLD,
     {Alias(kOfficeOnly), Alias(kSim)},
     {kFalse},
     OfficeRemoveApplicant},
    // Privileges are no saved state: the office's script grants them again as the office is made
    // or loaded, and a load runs outside the simulation step.
    {"SetOfficePrivileges",
     EN_RUN_READER,
     {Alias(kOfficeOnly), kString, kRest},
     {kFalse},
     SetOfficePrivileges},
    {"SetOfficeServants",
     EN_RUN_WORLD,
     {Alias(kOfficeOnly), kString, kInt, kOptInt},
     {kFalse},
     SetOfficeServants},
    {"OfficePrepareSessionMembers",
     EN_RUN_READER,
     {Alias(kOfficeOnly), kString, kInt},
     {Number(0)},
     OfficePrepareSessionMembers},
    // sims and offices
    {"SimGetOffice", EN_RUN_READER, {Alias(kSim), kString}, {kFalse}, SimGetOffice},
    {"SimGetOfficeID", EN_RUN_READER, {Alias(kSim)}, {Number(-1)}, SimGetOfficeID},
    {"SimGetOfficeLevel", EN_RUN_READER, {Alias(kSim)}, {Number(-1)}, SimGetOfficeLevel},
    {"SimGetOfficeIndex", EN_RUN_READER, {Alias(kSim)}, {Number(-1)}, SimGetOfficeIndex},
    {"SimGetMaxOfficeLevel", EN_RUN_READER, {Alias(kSim)}, {Number(-1)}, SimGetMaxOfficeLevel},
    {"SimGetCityOfOffice", EN_RUN_READER, {Alias(kSim), kString}, {kFalse}, SimGetCityOfOffice},
    {"SimSetOffice", EN_RUN_WORLD, {Alias(kSim), OptAlias(kOffice)}, {}, SimSetOffice},
    {"CityRemoveFromOffice",
     EN_RUN_WORLD,
     {Alias(kSettlement), Alias(kSim)},
     {},
     CityRemoveFromOffice},
    {"SimIsAppliedForOffice", EN_RUN_READER, {Alias(kSim)}, {kFalse}, SimIsAppliedForOffice},
    {"GetOfficeByApplicant", EN_RUN_READER, {Alias(kSim), kString}, {kFalse}, GetOfficeByApplicant},
    // applications, sessions and elections
    {"SimRunForAnOffice", EN_RUN_WORLD, {Alias(kSim), Alias(kOffice)}, {kFalse}, SimRunForAnOffice},
    {"SimApplyDeposition", EN_RUN_WORLD, {Alias(kSim), Alias(kSim)}, {kFalse}, SimApplyDeposition},
    {"CitySetOfficeApplicant",
     EN_RUN_WORLD,
     {Alias(kSettlement), Alias(kSim), Alias(kOfficeOnly)},
     {kFalse},
     CitySetOfficeApplicant},
    {"CityRemoveApplicant",
     EN_RUN_WORLD,
     {Alias(kSettlement), Alias(kSim)},
     {},
     CityRemoveApplicant},
    {"CityPrepareOfficesToVote",
     EN_RUN_WORLD,
     {Alias(kSettlement), kString, kBool},
     {Number(0)},
     CityPrepareOfficesToVote},
    {"CityGetOfficeSessionMemberList",
     EN_RUN_READER,
     {Alias(kSettlement), kString, kInt},
     {Number(0)},
     CityGetOfficeSessionMemberList},
    // The office is optional to the frame: the body reports a missing one and goes on.
    {"CityEndOfficeElection",
     EN_RUN_WORLD,
     {Alias(kSettlement), OptAlias(kOfficeOnly), OptAlias(kSim)},
     {kFalse},
     CityEndOfficeElection},
};

}  // namespace

std::span<st_Function const> GetOfficeFunctions() { return kOfficeScriptBindingFunctions; }

}  // namespace yarvo::orvelgameobjects::script
