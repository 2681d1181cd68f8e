// The main binding's functions for dynasties, money, credits, favour and diplomacy; those for
// items, inventories and transfers are in ItemScriptFunctions.cpp and join this unit's table.
// Functions that take "an object" work on the object's dynasty (a dynasty is its own); without
// one they fail as their row says.
#include <vector>

#include "DynastyScriptTables.h"
#include "drawcore/SoundEngine.h"
#include "kernel/Core.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/Credit.h"
#include "orvelgameobjects/CreditHolder.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/GLImpactHolder.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/WorldPrepare.h"
#include "playcore/AIStrategy.h"

namespace yarvo::orvelgameobjects::script {

namespace {

st_AliasRole const kCredit{"Credit", &NarrowTo<cl_Credit>};

// The dynasty of the object of argument `index`; null when it has none.
cl_Dynasty* DynastyOf(cl_Call& call, int index) {
  auto* object = call.Get<cl_OrvelObject>(index);
  return object ? object->GetDynasty() : nullptr;
}

// ---- creating dynasties and characters

// DynastyCreate([int Color = -1], bool Player, [int PeerID = 0], string ResultAlias,
// [bool Shadow = false]): with Color -1 the first free colour of the range, or a draw of the
// world's generator when all are taken.
void DynastyCreate(cl_Call& call) {
  cl_OrvelWorld* world = call.GetWorld();
  cl_Dynasty* dynasty =
      world ? cl_Dynasty::Create(world, call.GetInt(1, -1), call.GetBool(2), call.GetBool(5, false))
            : nullptr;
  if (!dynasty) return call.PushBool(false);
  call.StoreAlias(4, dynasty);
  dynasty->SetNetworkPeerID(static_cast<uint32_t>(call.GetInt(3, 0)));
  call.PushBool(true);
}

// PlayerCreate([alias Node Place], string ResultAlias)
void PlayerCreate(cl_Call& call) {
  if (!call.GetDataHolder()) return call.PushBool(false);
  cl_Sim* sim =
      cl_WorldPrepare::CreatePlayerCharacter(call.GetWorld(), call.Get<kernel::cl_CoreNode>(1));
  call.HandBack(2, sim);
}

// BossCreate([alias Node Home], int Gender, int Class, int Type, string ResultAlias)
void BossCreate(cl_Call& call) {
  cl_OrvelWorld* world = call.GetWorld();
  cl_Sim* sim = world ? cl_Sim::Create(world, call.Get<kernel::cl_CoreNode>(1), call.GetInt(4),
                                       call.GetInt(2), 0, call.GetInt(3))
                      : nullptr;
  if (sim) call.StoreAlias(5, sim);
  call.PushBool(sim != nullptr);
}

// ---- dynasty facts and members

void GetDynastyID(cl_Call& call) { call.PushNumber(call.Get<cl_OrvelObject>(1)->GetDynastyId()); }

void GetDynasty(cl_Call& call) { call.HandBack(2, DynastyOf(call, 1)); }

// Each peer its own dynasty: for presentation only.
void GetLocalPlayerDynasty(cl_Call& call) {
  cl_OrvelWorld* world = call.GetWorld();
  call.HandBack(1, world ? world->GetLocalPlayerDynasty() : nullptr);
}

// A sim that is no party member is nobody's player: true for DynastyIsAI, false for
// DynastyIsPlayer.
template <bool AI>
void DynastyIsPlayerOrAI(cl_Call& call) {
  auto* sim = call.Get<cl_Sim>(1);
  if (sim && !sim->IsPartyMember()) return call.PushBool(AI);
  cl_Dynasty* dynasty = DynastyOf(call, 1);
  if (!dynasty) return call.PushFailure();
  call.PushBool(AI ? dynasty->IsComputer() : dynasty->IsPlayer());
}

void DynastyIsDead(cl_Call& call) {
  cl_Dynasty* dynasty = DynastyOf(call, 1);
  call.PushBool(!dynasty || dynasty->IsDead());
}

void DynastyIsShadow(cl_Call& call) {
  cl_Dynasty* dynasty = DynastyOf(call, 1);
  call.PushBool(dynasty && dynasty->IsShadowDynasty());
}

void DynastyAvoidControl(cl_Call& call) {
  cl_Dynasty* dynasty = DynastyOf(call, 1);
  if (!dynasty) return call.PushBool(false);
  dynasty->SetDead();
  call.PushBool(true);
}

void DynastyGetTeam(cl_Call& call) {
  cl_Dynasty* dynasty = DynastyOf(call, 1);
  call.PushNumber(dynasty ? dynasty->GetTeam() : 0);
}

// DynastyGetRanking(alias Object): the ranking value of the object's dynasty. No rule of the game
// ranks the dynasties yet, so every dynasty's value is 0; -1 without a dynasty.
void DynastyGetRanking(cl_Call& call) { call.PushNumber(DynastyOf(call, 1) ? 0 : -1); }

void DynastySetTeam(cl_Call& call) {
  cl_Dynasty* dynasty = DynastyOf(call, 1);
  int const team = call.GetInt(2);
  if (!dynasty || team < 0) return call.PushBool(false);
  dynasty->SetTeam(team);
  call.PushBool(true);
}

void DynastyGetFlagNumber(cl_Call& call) {
  call.PushNumber(call.Get<cl_Dynasty>(1)->GetFlagNumber());
}

// Three results, each colour float × 255 cut toward zero; white without a dynasty.
void DynastyGetColor(cl_Call& call) {
  cl_Dynasty* dynasty = DynastyOf(call, 1);
  if (!dynasty) return call.PushFailure();
  for (int channel = 0; channel < 3; ++channel)
    call.PushNumber(static_cast<int>(dynasty->GetColor()[static_cast<size_t>(channel)] * 255.0f));
}

// True also without a home settlement: the alias then stays as it was.
void DynastyGetHomeCity(cl_Call& call) {
  cl_Dynasty* dynasty = DynastyOf(call, 1);
  if (!dynasty || !call.GetDataHolder()) return call.PushBool(false);
  if (cl_Settlement* home = dynasty->GetSettlement()) return void(call.HandBack(2, home));
  call.PushBool(true);
}

void DynastyGetMemberCount(cl_Call& call) {
  cl_Dynasty* dynasty = DynastyOf(call, 1);
  call.PushNumber(dynasty ? dynasty->GetMemberCount() : 0);
}

void DynastyGetFamilyMemberCount(cl_Call& call) {
  cl_Dynasty* dynasty = DynastyOf(call, 1);
  call.PushNumber(dynasty ? dynasty->GetFamilyMemberCount() : 0);
}

void DynastyGetMember(cl_Call& call) {
  cl_Dynasty* dynasty = DynastyOf(call, 1);
  call.HandBack(3, dynasty ? dynasty->GetMember(call.GetInt(2)) : nullptr);
}

void DynastyGetFamilyMember(cl_Call& call) {
  cl_Dynasty* dynasty = DynastyOf(call, 1);
  call.HandBack(3, dynasty ? dynasty->GetFamilyMember(call.GetInt(2)) : nullptr);
}

void DynastyGetMemberRandom(cl_Call& call) {
  cl_Dynasty* dynasty = DynastyOf(call, 1);
  call.HandBack(2, dynasty ? dynasty->GetMemberRandom() : nullptr);
}

void DynastyAddMember(cl_Call& call) {
  call.Get<cl_Dynasty>(1)->AddMember(*call.Get<cl_Sim>(2));
  call.PushBool(true);
}

// A sim of no dynasty has nothing to leave: false, nothing changes.
void DynastyRemoveMember(cl_Call& call) {
  auto* sim = call.Get<cl_Sim>(1);
  cl_Dynasty* dynasty = sim->GetDynasty();
  if (!dynasty) return call.PushBool(false);
  dynasty->RemoveMember(*sim);
  call.PushBool(true);
}

void IsDynastySim(cl_Call& call) { call.PushBool(call.Get<cl_Sim>(1)->IsDynastySim()); }

void IsPartyMember(cl_Call& call) { call.PushBool(call.Get<cl_Sim>(1)->IsPartyMember()); }

// A party member alone in its dynasty, or of none.
void IsOnlyPartyMember(cl_Call& call) {
  auto* sim = call.Get<cl_Sim>(1);
  cl_Dynasty* dynasty = sim->GetDynasty();
  call.PushBool(sim->IsPartyMember() && (!dynasty || dynasty->GetMemberCount() <= 1));
}

void SimGetServantDynasty(cl_Call& call) {
  call.HandBack(2, call.Get<cl_Sim>(1)->GetServantDynasty());
}

void SimGetServantDynastyId(cl_Call& call) {
  call.PushNumber(call.Get<cl_Sim>(1)->GetServantDynastyId());
}

void SimGetWealth(cl_Call& call) { call.PushNumber(call.Get<cl_Sim>(1)->GetSimWealth()); }

void CheckPlayerExtinct(cl_Call& call) {
  call.PushBool(call.Get<cl_Dynasty>(1)->GetMemberCount() == 0);
}

void CheckPlayerBankrupt(cl_Call& call) { call.PushBool(call.Get<cl_Dynasty>(1)->IsBankrupt()); }

// A weight outside the strategy's table changes nothing.
void DynastyMakeImpact(cl_Call& call) {
  cl_Dynasty* dynasty = DynastyOf(call, 1);
  if (!dynasty) return call.PushBool(false);
  dynasty->GetAIStrategy().Impact(static_cast<playcore::en_StrategyValue>(call.GetInt(2)),
                                  call.GetFloat(3));
  call.PushBool(true);
}

void DynastyGetRandomVictim(cl_Call& call) {
  cl_Dynasty* dynasty = DynastyOf(call, 1);
  call.HandBack(3, dynasty ? dynasty->GetRandomVictim(call.GetInt(2)) : nullptr);
}

// ---- money

// The coins are heard only where the dynasty is this peer's player; the sound engine takes the
// name through its own confined file system.
void PlayCoins(cl_OrvelObject& object) {
  cl_Dynasty* dynasty = object.GetDynasty();
  if (!dynasty || !dynasty->IsLocalPlayer()) return;
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  auto* sounds =
      core ? yarvo::DynamicCast<drawcore::i_SoundEngine>(core->FindNode("\\SoundSystem", false))
           : nullptr;
  if (sounds) sounds->DoSingleShotSampleVariation("Effects/coins", 1.0f, 1, "c2");
}

void GetMoney(cl_Call& call) { call.PushNumber(call.Get<cl_OrvelObject>(1)->GetMoney()); }

// The category is booked as data: it names a statistic and never formats a text.
void SpendMoney(cl_Call& call) {
  auto* object = call.Get<cl_OrvelObject>(1);
  if (!call.GetWorld() ||
      !object->SpendMoney(call.GetFloat(2), call.GetString(3), call.GetBool(4, false)))
    return call.PushBool(false);
  PlayCoins(*object);
  call.PushBool(true);
}

void CreditMoney(cl_Call& call) {
  auto* object = call.Get<cl_OrvelObject>(1);
  if (!object->CreditMoney(call.GetFloat(2), call.GetString(3))) return call.PushBool(false);
  PlayCoins(*object);
  call.PushBool(true);
}

void SetEndlessMoney(cl_Call& call) {
  call.Get<cl_OrvelObject>(1)->SetEndlessMoney(call.GetBool(2));
  call.PushBool(true);
}

// ---- credits and banks

// BankSetCreditOffer(alias Bank, alias Sim, int Slot, int Sum, int Interest, int Runtime): the
// offer lapses after 1 to 9 game hours drawn from the world's generator.
void BankSetCreditOffer(cl_Call& call) {
  cl_CreditHolder* holder = call.Get<cl_Building>(1)->GetCreditHolder();
  int const slot = call.GetInt(3);
  int const sum = call.GetInt(4);
  int const interest = call.GetInt(5);
  int const runtime = call.GetInt(6);
  if (!holder || slot == -1 || sum == -1 || interest == -1 || runtime == -1)
    return call.PushBool(false);
  call.PushBool(holder->SetCreditOffer(*call.Get<cl_Sim>(2), slot, sum, interest, runtime));
}

void BankGetOffer(cl_Call& call) {
  cl_CreditHolder* holder = call.Get<cl_Building>(1)->GetCreditHolder();
  call.HandBack(4,
                holder ? holder->GetCreditOffers(*call.Get<cl_Sim>(2), call.GetInt(3)) : nullptr);
}

void DynastyTakeCredit(cl_Call& call) {
  int const number = call.GetInt(3);
  if (number == -1) return call.PushBool(false);
  call.PushBool(call.Get<cl_Building>(1)->CreditTake(call.Get<cl_Sim>(2)->GetID(), number));
}

void DynastyPaybackCredit(cl_Call& call) {
  cl_Dynasty* dynasty = DynastyOf(call, 1);
  int const credit = call.GetInt(2);
  call.PushBool(dynasty && credit != -1 && dynasty->CreditStop(credit));
}

// DynastyGetCredit(alias Object, [int Index = -1], string ResultAlias)
void DynastyGetCredit(cl_Call& call) {
  cl_Dynasty* dynasty = DynastyOf(call, 1);
  call.HandBack(3, dynasty ? dynasty->CreditGet(call.GetInt(2, -1)) : nullptr);
}

template <int (cl_Credit::*Read)() const>
void CreditRead(cl_Call& call) {
  call.PushNumber((call.Get<cl_Credit>(1)->*Read)());
}

void CreditGetRemainingTime(cl_Call& call) {
  auto* credit = call.Get<cl_Credit>(1);
  call.PushNumber(credit->GetRuntime() - credit->GetInterestPayed());
}

// ---- favour

// A sim's own favour towards another. The first read inside the step stores the 50 it starts
// at, as on every peer; elsewhere (presentation) the favour is only peeked, nothing stored.
int SimFavor(cl_CharacterSystem& character, cl_Sim& other) {
  return MayChangeWorld() ? character.GetFavor(other) : character.PeekFavor(other);
}

// GetFavor([alias Object A], alias Object B): a dynasty's favour where A has one, else a sim's
// own towards a sim, else 50.
void GetFavor(cl_Call& call) {
  auto* a = call.Get<cl_OrvelObject>(1);
  auto* b = call.Get<cl_OrvelObject>(2);
  if (cl_Dynasty* dynasty = a ? a->GetDynasty() : nullptr)
    return call.PushNumber(dynasty->GetFavor(b));
  auto* simA = yarvo::DynamicCast<cl_Sim>(a);
  auto* simB = yarvo::DynamicCast<cl_Sim>(b);
  cl_CharacterSystem* character = simA ? simA->GetCharacterSystem() : nullptr;
  call.PushNumber(character && simB ? SimFavor(*character, *simB) : 50);
}

// A sim changes its own favour, a dynasty its favour (in both directions); B is a sim or a
// dynasty as the row's role says. The favour stored.
template <class Target, bool Set>
void ChangeFavor(cl_Call& call) {
  cl_RootRef* a = call.GetObject(1);
  auto* b = call.Get<Target>(2);
  int const amount = call.GetInt(3);
  if (auto* dynasty = yarvo::DynamicCast<cl_Dynasty>(a))
    return call.PushNumber(Set ? dynasty->SetFavor(b, amount) : dynasty->ModifyFavor(b, amount));
  auto* sim = yarvo::DynamicCast<cl_Sim>(a);
  cl_CharacterSystem* character = sim ? sim->GetCharacterSystem() : nullptr;
  if (!character) return call.PushFailure();
  call.PushNumber(Set ? character->SetFavor(*b, amount) : character->ModifyFavor(*b, amount));
}

// ---- diplomacy

// A sim's own favour as a state: below 36 foe, to 60 neutral, to 70 peace, above alliance.
int FavorToState(int favor) {
  if (favor < 36) return DIP_FOE;
  if (favor <= 60) return DIP_NEUTRAL;
  if (favor <= 70) return DIP_NAP;
  return DIP_ALLIANCE;
}

void DynastyGetDiplomacyState(cl_Call& call) {
  cl_Dynasty* a = DynastyOf(call, 1);
  cl_Dynasty* b = DynastyOf(call, 2);
  if (a && b) return call.PushNumber(a->GetDiplomaticState(b->GetID()));
  auto* simA = call.Get<cl_Sim>(1);
  auto* simB = call.Get<cl_Sim>(2);
  cl_CharacterSystem* character = simA ? simA->GetCharacterSystem() : nullptr;
  if (!character || !simB) return call.PushFailure();
  call.PushNumber(FavorToState(SimFavor(*character, *simB)));
}

bool IsState(int state) { return state >= DIP_FOE && state <= DIP_ALLIANCE; }

void DynastySetDiplomacyState(cl_Call& call) {
  cl_Dynasty* a = DynastyOf(call, 1);
  cl_Dynasty* b = DynastyOf(call, 2);
  int const state = call.GetInt(3);
  if (!a || !b || !IsState(state)) return call.PushBool(false);
  call.PushBool(a->ForceDiplomaticState(b, static_cast<en_DiplomaticState>(state)));
}

// DynastySet{Min,Max}DiplomacyState(alias A, alias B, int State, [int SourceID = -1],
// [float Hours = -1]): a limit impact in both dynasties' records about each other, lasting until
// removed (Hours -1) or for Hours × 60 game minutes; then the state is held within the limits.
template <uint32_t Impact>
void SetDiplomacyLimit(cl_Call& call) {
  cl_Dynasty* a = DynastyOf(call, 1);
  cl_Dynasty* b = DynastyOf(call, 2);
  int const state = call.GetInt(3);
  if (!a || !b || !IsState(state)) return call.PushBool(false);
  float const hours = call.GetFloat(5, -1.0f);
  bool const lasting = hours == -1.0f;
  cl_GImpact impact(Impact, static_cast<float>(state),
                    lasting ? cl_GImpact::EN_TIME_LASTING : cl_GImpact::EN_TIME_TIMED,
                    lasting ? 0.0f : static_cast<float>(cl_OrvelTime::Hours2Total(hours)));
  impact.SetSource(call.GetInt(4, -1));
  a->AddDiplomacyImpact(b->GetID(), impact);
  b->AddDiplomacyImpact(a->GetID(), impact);
  a->CheckDynastyState(b);
  call.PushBool(true);
}

// A read makes the record about the other when it is missing, as on every peer inside the
// step; elsewhere nothing may change, and a missing record reads as a new one would.
template <uint32_t Impact, en_DiplomaticState (cl_Dynasty::*Read)(cl_Dynasty*)>
void GetDiplomacyLimit(cl_Call& call) {
  cl_Dynasty* a = DynastyOf(call, 1);
  cl_Dynasty* b = DynastyOf(call, 2);
  if (!a || !b) return call.PushFailure();
  if (MayChangeWorld() || a->FindDiplomacy(b->GetID())) return call.PushNumber((a->*Read)(b));
  t_DiplomaticInfo const fresh;
  call.PushNumber(MoneyToInt(fresh.GetImpacts().GetImpactValue(Impact)));
}

// Removes the limit of the source from the two records the setters put it in, so that a limit
// set can be lifted again; then both dynasties recalculate their diplomacy.
void DynastyRemoveDiplomacyStateImpact(cl_Call& call) {
  cl_Dynasty* a = DynastyOf(call, 1);
  cl_Dynasty* b = DynastyOf(call, 2);
  if (!a || !b) return call.PushBool(false);
  uint32_t const impact =
      call.GetBool(4) ? t_DiplomaticInfo::kImpactMaxState : t_DiplomaticInfo::kImpactMinState;
  int const source = call.GetInt(3);
  if (t_DiplomaticInfo* record = a->FindDiplomacy(b->GetID())) record->RemoveImpact(impact, source);
  if (t_DiplomaticInfo* record = b->FindDiplomacy(a->GetID())) record->RemoveImpact(impact, source);
  a->CalcDiplomacy();
  b->CalcDiplomacy();
  call.PushBool(true);
}

void DynastyGetDiplomacyOffer(cl_Call& call) {
  cl_Dynasty* a = DynastyOf(call, 1);
  cl_Dynasty* b = DynastyOf(call, 2);
  if (!a || !b) return call.PushFailure();
  call.PushNumber(a->GetDiplomaticOffer(b->GetID()));
}

void DynastyForceCalcDiplomacy(cl_Call& call) {
  cl_Dynasty* dynasty = DynastyOf(call, 1);
  if (!dynasty) return call.PushBool(false);
  dynasty->CalcDiplomacy();
  call.PushBool(true);
}

constexpr st_Function kDynastyScriptFunctionsFunctions[] = {
    // creating dynasties and characters: the campaigns run them in a new world's set-up
    {"DynastyCreate",
     EN_RUN_WORLD,
     {kOptInt, kBool, kOptInt, kString, kOptBool},
     {kFalse},
     DynastyCreate},
    {"PlayerCreate", EN_RUN_WORLD, {OptAlias(kNode), kString}, {kFalse}, PlayerCreate},
    {"BossCreate",
     EN_RUN_WORLD,
     {OptAlias(kNode), kInt, kInt, kInt, kString},
     {kFalse},
     BossCreate},
    // dynasty facts and members
    {"GetDynastyID", EN_RUN_READER, {Alias(kObject)}, {Number(-1)}, GetDynastyID},
    {"GetDynasty", EN_RUN_READER, {Alias(kObject), kString}, {kFalse}, GetDynasty},
    {"GetLocalPlayerDynasty", EN_RUN_READER, {kString}, {kFalse}, GetLocalPlayerDynasty},
    {"DynastyIsPlayer", EN_RUN_READER, {Alias(kObject)}, {kFalse}, DynastyIsPlayerOrAI<false>},
    {"DynastyIsAI", EN_RUN_READER, {Alias(kObject)}, {kFalse}, DynastyIsPlayerOrAI<true>},
    {"DynastyIsDead", EN_RUN_READER, {Alias(kObject)}, {kTrue}, DynastyIsDead},
    {"DynastyIsShadow", EN_RUN_READER, {Alias(kObject)}, {kFalse}, DynastyIsShadow},
    {"DynastyAvoidControl", EN_RUN_WORLD, {Alias(kObject)}, {kFalse}, DynastyAvoidControl},
    {"DynastyGetTeam", EN_RUN_READER, {Alias(kObject)}, {Number(0)}, DynastyGetTeam},
    {"DynastySetTeam", EN_RUN_WORLD, {Alias(kObject), kInt}, {kFalse}, DynastySetTeam},
    {"DynastyGetRanking", EN_RUN_READER, {Alias(kObject)}, {Number(-1)}, DynastyGetRanking},
    {"DynastyGetFlagNumber", EN_RUN_READER, {Alias(kDynasty)}, {Number(0)}, DynastyGetFlagNumber},
    {"DynastyGetColor",
     EN_RUN_READER,
     {Alias(kObject)},
     {Number(255), Number(255), Number(255)},
     DynastyGetColor},
    {"DynastyGetHomeCity", EN_RUN_READER, {Alias(kObject), kString}, {kFalse}, DynastyGetHomeCity},
    {"DynastyGetMemberCount", EN_RUN_READER, {Alias(kObject)}, {Number(0)}, DynastyGetMemberCount},
    {"DynastyGetFamilyMemberCount",
     EN_RUN_READER,
     {Alias(kObject)},
     {Number(0)},
     DynastyGetFamilyMemberCount},
    {"DynastyGetMember",
     EN_RUN_READER,
     {Alias(kObject), kInt, kString},
     {kFalse},
     DynastyGetMember},
    {"DynastyGetFamilyMember",
     EN_RUN_READER,
     {Alias(kObject), kInt, kString},
     {kFalse},
     DynastyGetFamilyMember},
    // The draw takes the world's generator: every peer draws alike, inside the step.
    {"DynastyGetMemberRandom",
     EN_RUN_WORLD,
     {Alias(kObject), kString},
     {kFalse},
     DynastyGetMemberRandom},
    {"DynastyAddMember", EN_RUN_WORLD, {Alias(kDynasty), Alias(kSim)}, {kFalse}, DynastyAddMember},
    {"DynastyRemoveMember", EN_RUN_WORLD, {Alias(kSim)}, {kFalse}, DynastyRemoveMember},
    {"IsDynastySim", EN_RUN_READER, {Alias(kSim)}, {kFalse}, IsDynastySim},
    {"IsPartyMember", EN_RUN_READER, {Alias(kSim)}, {kFalse}, IsPartyMember},
    {"IsOnlyPartyMember", EN_RUN_READER, {Alias(kSim)}, {kFalse}, IsOnlyPartyMember},
    {"SimGetServantDynasty", EN_RUN_READER, {Alias(kSim), kString}, {kFalse}, SimGetServantDynasty},
    {"SimGetServantDynastyId", EN_RUN_READER, {Alias(kSim)}, {Number(-1)}, SimGetServantDynastyId},
    {"SimGetWealth", EN_RUN_READER, {Alias(kSim)}, {Number(-1)}, SimGetWealth},
    {"CheckPlayerExtinct", EN_RUN_READER, {Alias(kDynasty)}, {kFalse}, CheckPlayerExtinct},
    {"CheckPlayerBankrupt", EN_RUN_READER, {Alias(kDynasty)}, {kFalse}, CheckPlayerBankrupt},
    {"DynastyMakeImpact",
     EN_RUN_WORLD,
     {Alias(kObject), kInt, kFloat},
     {kFalse},
     DynastyMakeImpact},
    {"DynastyGetRandomVictim",
     EN_RUN_WORLD,
     {Alias(kObject), kInt, kString},
     {kFalse},
     DynastyGetRandomVictim},
    // money
    {"GetMoney", EN_RUN_READER, {Alias(kObject)}, {Number(0)}, GetMoney},
    {"SpendMoney", EN_RUN_WORLD, {Alias(kObject), kFloat, kString, kOptBool}, {kFalse}, SpendMoney},
    {"CreditMoney", EN_RUN_WORLD, {Alias(kObject), kFloat, kString}, {kFalse}, CreditMoney},
    {"SetEndlessMoney", EN_RUN_WORLD, {Alias(kObject), kBool}, {kFalse}, SetEndlessMoney},
    // credits and banks
    {"BankSetCreditOffer",
     EN_RUN_WORLD,
     {Alias(kBuilding), Alias(kSim), kInt, kInt, kInt, kInt},
     {kFalse},
     BankSetCreditOffer},
    {"BankGetOffer",
     EN_RUN_READER,
     {Alias(kBuilding), Alias(kSim), kInt, kString},
     {kFalse},
     BankGetOffer},
    {"DynastyTakeCredit",
     EN_RUN_WORLD,
     {Alias(kBuilding), Alias(kSim), kInt},
     {kFalse},
     DynastyTakeCredit},
    {"DynastyPaybackCredit", EN_RUN_WORLD, {Alias(kObject), kInt}, {kFalse}, DynastyPaybackCredit},
    {"DynastyGetCredit",
     EN_RUN_READER,
     {Alias(kObject), kOptInt, kString},
     {kFalse},
     DynastyGetCredit},
    {"CreditGetSum", EN_RUN_READER, {Alias(kCredit)}, {Number(-1)}, CreditRead<&cl_Credit::GetSum>},
    {"CreditGetInterest",
     EN_RUN_READER,
     {Alias(kCredit)},
     {Number(-1)},
     CreditRead<&cl_Credit::GetInterest>},
    {"CreditGetRuntime",
     EN_RUN_READER,
     {Alias(kCredit)},
     {Number(-1)},
     CreditRead<&cl_Credit::GetRuntime>},
    {"CreditGetRemainingTime",
     EN_RUN_READER,
     {Alias(kCredit)},
     {Number(-1)},
     CreditGetRemainingTime},
    {"CreditGetTotal",
     EN_RUN_READER,
     {Alias(kCredit)},
     {Number(-1)},
     CreditRead<&cl_Credit::GetTotal>},
    // favour
    {"GetFavor", EN_RUN_READER, {OptAlias(kObject), Alias(kObject)}, {Number(50)}, GetFavor},
    {"GetFavorToSim", EN_RUN_READER, {OptAlias(kObject), Alias(kObject)}, {Number(50)}, GetFavor},
    {"GetFavorToDynasty",
     EN_RUN_READER,
     {OptAlias(kObject), Alias(kObject)},
     {Number(50)},
     GetFavor},
    {"ModifyFavorToSim",
     EN_RUN_WORLD,
     {Alias(kObject), Alias(kSim), kInt},
     {Number(-1)},
     ChangeFavor<cl_Sim, false>},
    {"ModifyFavorToDynasty",
     EN_RUN_WORLD,
     {Alias(kObject), Alias(kDynasty), kInt},
     {Number(-1)},
     ChangeFavor<cl_Dynasty, false>},
    {"SetFavorToSim",
     EN_RUN_WORLD,
     {Alias(kObject), Alias(kSim), kInt},
     {Number(-1)},
     ChangeFavor<cl_Sim, true>},
    {"SetFavorToDynasty",
     EN_RUN_WORLD,
     {Alias(kObject), Alias(kDynasty), kInt},
     {Number(-1)},
     ChangeFavor<cl_Dynasty, true>},
    // diplomacy
    {"DynastyGetDiplomacyState",
     EN_RUN_READER,
     {Alias(kObject), Alias(kObject)},
     {Number(-1)},
     DynastyGetDiplomacyState},
    {"DynastySetDiplomacyState",
     EN_RUN_WORLD,
     {Alias(kObject), Alias(kObject), kInt},
     {kFalse},
     DynastySetDiplomacyState},
    {"DynastySetMinDiplomacyState",
     EN_RUN_WORLD,
     {Alias(kObject), Alias(kObject), kInt, kOptInt, kOptFloat},
     {kFalse},
     SetDiplomacyLimit<t_DiplomaticInfo::kImpactMinState>},
    {"DynastySetMaxDiplomacyState",
     EN_RUN_WORLD,
     {Alias(kObject), Alias(kObject), kInt, kOptInt, kOptFloat},
     {kFalse},
     SetDiplomacyLimit<t_DiplomaticInfo::kImpactMaxState>},
    {"DynastyGetMinDiplomacyState",
     EN_RUN_READER,
     {Alias(kObject), Alias(kObject)},
     {Number(-1)},
     GetDiplomacyLimit<t_DiplomaticInfo::kImpactMinState, &cl_Dynasty::GetMinDiplomacyState>},
    {"DynastyGetMaxDiplomacyState",
     EN_RUN_READER,
     {Alias(kObject), Alias(kObject)},
     {Number(-1)},
     GetDiplomacyLimit<t_DiplomaticInfo::kImpactMaxState, &cl_Dynasty::GetMaxDiplomacyState>},
    {"DynastyRemoveDiplomacyStateImpact",
     EN_RUN_WORLD,
     {Alias(kObject), Alias(kObject), kInt, kBool},
     {kFalse},
     DynastyRemoveDiplomacyStateImpact},
    {"DynastyGetDiplomacyOffer",
     EN_RUN_READER,
     {Alias(kObject), Alias(kObject)},
     {Number(-1)},
     DynastyGetDiplomacyOffer},
    {"DynastyForceCalcDiplomacy",
     EN_RUN_WORLD,
     {Alias(kObject)},
     {kFalse},
     DynastyForceCalcDiplomacy},
};

}  // namespace

// This unit's rows, then those of the items, inventories and transfers.
std::span<st_Function const> GetDynastyFunctions() {
  static std::vector<st_Function> const rows = [] {
    std::vector<st_Function> all(std::begin(kDynastyScriptFunctionsFunctions),
                                 std::end(kDynastyScriptFunctionsFunctions));
    std::span<st_Function const> const items = GetItemFunctions();
    all.insert(all.end(), items.begin(), items.end());
    return all;
  }();
  return rows;
}

}  // namespace yarvo::orvelgameobjects::script
