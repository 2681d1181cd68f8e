// A sim's life between the world's clock calls: the idle check that starts its production or its
// behaviour, the minute's armour look, buying goods, the datebook, faith and church, and what a
// skill change or a physics step means for it.
#include <string_view>

#include "kernel/PropertyID.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/CharacterModel.h"
#include "orvelgameobjects/DynastyBasics.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/ItemInfo.h"
#include "orvelgameobjects/Market.h"
#include "orvelgameobjects/OrvelTextObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/Lookup.h"
#include "playcore/Measure.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

namespace {
constexpr char const* kProductionMark = "IsProductionMeasure";
constexpr char const* kSimLifeStandardMark = "__IsStandardBehavior";
constexpr char const* kProduceMeasure = "BaseProduce";

// The mark every idle behaviour carries, interned once: the holder's setter by name interned it
// at each start.
kernel::cl_PropertyID const* StandardMarkProperty() {
  static kernel::cl_PropertyID const* const id =
      kernel::cl_PropertyIDFactory::Intern(kSimLifeStandardMark);
  return id;
}
// Goods datatypes a sim consumes, by consume kind 1 and 2.
constexpr int kConsumeKindFood = 1;
constexpr int kConsumeKindDrink = 2;
constexpr int kFoodDatatype = 4;
constexpr int kDrinkDatatype = 5;
// The price of one unit in a building without market.
constexpr int kPriceWithoutMarket = 25;
// Equipment slot of the armour and the "datavalue" bands of its looks 1 to 3.
constexpr int kArmourSlot = 1;
constexpr int kArmourBands[] = {20, 30, 40};
// Skills that change what the sim is: constitution and dexterity (0: all).
constexpr int kAllSkills = 0;
constexpr int kSimLifeConstitution = 1;
constexpr int kDexterity = 2;
constexpr uint32_t kSpeedImpact = 283;
constexpr int32_t kDexteritySource = 0x40000002;
// Churches by faith.
constexpr int kCatholicChurchType = 20;
constexpr int kProtestantChurchType = 19;

int ArmourLook(int datavalue) {
  int look = 0;
  for (int band : kArmourBands) {
    if (datavalue >= band) ++look;
  }
  return look;
}
}  // namespace

// ---- idle check ----

void cl_Sim::CheckIdle() {
  if (GetStateImpact("no_idle") != 0) return;
  if (!GetState(STATE_IDLE) && GetCurrentMeasure()) return;
  auto* building =
      m_ProduceItemID != 0 ? yarvo::DynamicCast<cl_Building>(GetWorkingPlace()) : nullptr;
  // An employee produces only while both its and the building's working hours hold; a member of
  // the dynasty works whenever it is told to.
  if (building && !IsDynastySim() && (!IsWorkingTime() || !building->IsWorkingTime(-1)))
    building = nullptr;
  if (building) {
    cl_OrvelObject* target = m_pWorld && m_ProduceTargetID != -1
                                 ? m_pWorld->GetOrvelObjectByID(m_ProduceTargetID)
                                 : nullptr;
    if (!target) target = building;
    cl_SmartPointer<playcore::cl_Measure> measure;
    if (m_ProduceItemID < 0) {
      measure = new playcore::cl_Measure();
      if (measure->InitByDatabaseID(-m_ProduceItemID)) {
        m_ProduceItemID = 0;
      } else {
        measure = nullptr;
      }
    } else if (building->StartOrGetProduction(m_ProduceItemID, true)) {
      measure = new playcore::cl_Measure();
      if (!measure->Init(kProduceMeasure)) measure = nullptr;
    }
    if (measure) {
      measure->SetDataFloat(kProductionMark, 1.0f);
      if (StartMeasure(*measure, target, GetDynastyId(), playcore::EN_MEASURE_DRIVER_STATE, nullptr,
                       false))
        return;
    }
  }
  if (!GetCurrentMeasure()) StartIdleMeasure();
}

void cl_Sim::StartIdleMeasure() {
  if (m_Behavior.IsEmpty()) return;
  // The start reads these lines of the character only after the measure is made and defined
  // (thousands of instructions on): its dynasty, its measure lookup's entry and cache, its
  // script, the marks the physics wake-up reads (beside the area links' mark) and its model.
  // Asked for now, they arrive meanwhile (hints only).
  AskLinesOf(m_pDynastyCache);
  AskLinesOf(m_iMeasureObjectDBID);
  AskLinesOf(m_MeasureCache);
  AskLinesOf(m_spCurrentScript);
  AskLinesOf(m_bAreaLinksRead);
  AskLinesOf(m_CharModel);
  int const id = playcore::lookup::measure::Name2ID(m_Behavior.GetBuffer());
  if (id == -1) {
    services::cl_LogSystem::GetInstance()->LogError(
        "#E @BEHAVIOR Illegal behavior on sim '%s' : %s", GetName() ? GetName() : "",
        m_Behavior.GetBuffer());
    return;
  }
  cl_SmartPointer<playcore::cl_Measure> measure = new playcore::cl_Measure();
  if (!measure->InitByDatabaseID(id)) return;
  for (t_BehaviorData const& data : m_BehaviorData) _SetBehaviorData(measure, data);
  // As the measure's setter by name: a name without "#" lands on the measure's own holder.
  if (playcore::cl_AliasDataHolder* holder = measure->GetDataHolder())
    holder->SetValueFloat(StandardMarkProperty(), 1.0f);
  cl_Dynasty* dynasty = GetDynasty();
  if (!dynasty) dynasty = GetServantDynasty();
  measure->AddAlias("dynasty", DynastyObject(dynasty));
  StartMeasure(*measure, nullptr, dynasty ? DynastyObject(dynasty)->GetID() : -1,
               playcore::EN_MEASURE_DRIVER_AI, nullptr, false);
}

// ---- the minute ----

void cl_Sim::PingMinute() {
  if (!m_CartDriver || IsInVehicle()) {
    cl_MovingSimObject::PingMinute();
    CheckIdle();
    cl_Inventory* equipment = GetInventory(INVENTORY_EQUIPMENT);
    if (!equipment || !equipment->GetChanged()) return;
    int look = 0;
    if (cl_InvItem const* armour = equipment->GetSlot(kArmourSlot); armour && armour->m_Count > 0) {
      if (t_ItemInfo const* info = cl_OrvelWorld::GetItemInfo(armour->m_ItemID))
        look = ArmourLook(info->datavalue);
    }
    if (cl_CharacterModel* model = GetCharModel(); model && model->GetDesc().m_ArmorID != look) {
      model->GetDesc().m_ArmorID = look;
      model->GetDesc().m_Changed = true;
    }
    equipment->SetChanged(false);
    return;
  }
  // A driver whose cart is gone has nothing left to do, unless something still happens to it.
  if (IsDestroyed() || GetCurrentMeasure() || GetState(STATE_DRIVERATTACKED) ||
      GetState(STATE_LOCKEDALT))
    return;
  InternalDie();
  InternalRemove();
}

// ---- goods ----

bool cl_Sim::ConsumeGoods(bool setKind, int kind) {
  int remembered = -1;
  if (setKind) {
    remembered = m_ConsumeKind;
    m_ConsumeKind = kind;
  }
  cl_Building* building = GetBuilding();
  cl_Inventory* goods = building ? building->GetInventory(INVENTORY_SELL) : nullptr;
  if (!goods) return false;
  cl_Market* market = building->GetMarket();
  int found = -1, price = 0, item = 0;
  for (int slot = 0; slot < goods->GetSlotCnt() && found == -1; ++slot) {
    cl_InvItem const* record = goods->GetSlot(slot);
    if (!record || record->m_Count < 1 || record->m_Locked) continue;
    t_ItemInfo const* info = cl_OrvelWorld::GetItemInfo(record->m_ItemID);
    int const datatype = info ? static_cast<int>(info->datatype) : -1;
    price = market ? market->GetPriceBuy(record->m_ItemID, 1) : kPriceWithoutMarket;
    if ((datatype == kFoodDatatype && m_ConsumeKind == kConsumeKindFood) ||
        (datatype == kDrinkDatatype && m_ConsumeKind == kConsumeKindDrink)) {
      found = slot;
      item = record->m_ItemID;
    }
  }
  if (found == -1) {
    m_ConsumeKind = remembered;
    return false;
  }
  float quality = 0.0f;
  goods->RemoveItems(item, 1, quality);
  cl_Sim* owner = building->GetOwnerSim();
  if (owner && (kind == kConsumeKindFood || kind == kConsumeKindDrink)) {
    owner->ChangeMoney(static_cast<float>(price), "WaresBought", false);
  }
  return true;
}

// ---- datebook ----

namespace {
// One rule for both directions: a line without building carries -1.
int DatebookBuildingID(cl_Building* building) { return building ? building->GetID() : -1; }
}  // namespace

void cl_Sim::AddDatebookEntry(cl_OrvelTime& time, kernel::cl_UnicodeString const& text,
                              kernel::cl_UnicodeString const& text2, cl_Building* building) {
  RemoveDatebookEntry(time, text, building);
  t_DatebookEntry entry;
  entry.m_Time = time;
  entry.m_BuildingID = DatebookBuildingID(building);
  entry.m_Text = text;
  entry.m_Text2 = text2;
  m_Datebook.insert(entry);
}

void cl_Sim::RemoveDatebookEntry(cl_OrvelTime& time, kernel::cl_UnicodeString const& text,
                                 cl_Building* building) {
  int const buildingID = DatebookBuildingID(building);
  for (auto it = m_Datebook.begin(); it != m_Datebook.end();) {
    if (it->m_Time.GetTotal() == time.GetTotal() && it->m_Text == text &&
        it->m_BuildingID == buildingID) {
      it = m_Datebook.erase(it);
    } else {
      ++it;
    }
  }
}

// ---- faith ----

void cl_Sim::ChangeReligionTo(int religion, cl_Building* church) {
  cl_CharacterSystem* character = MakeCharacterSystem();
  if (character->GetReligion() == religion) return;
  character->SetReligion(religion);
  bool const protestant = religion == cl_CharacterSystem::kReligionEvangelic;
  cl_OrvelWorld::t_Arguments arguments = {services::cl_Variant(GetID()),
                                          services::cl_Variant(church ? church->GetID() : -1)};
  cl_OrvelWorld::ShowHudNewsMessage(this, this, nullptr, "politics", -1.0f,
                                    protestant ? "@L_CHURCH_087_CHANGEFAITH_PROTESTANT_MSG_HEAD"
                                               : "@L_CHURCH_087_CHANGEFAITH_CATHOLIC_MSG_HEAD",
                                    protestant ? "@L_CHURCH_087_CHANGEFAITH_PROTESTANT_MSG_BODY"
                                               : "@L_CHURCH_087_CHANGEFAITH_CATHOLIC_MSG_BODY",
                                    arguments);
}

cl_Building* cl_Sim::GetChurch() {
  int const religion =
      m_CharacterSystem ? m_CharacterSystem->GetReligion() : cl_CharacterSystem::kReligionNone;
  int const type = religion == cl_CharacterSystem::kReligionCatholic    ? kCatholicChurchType
                   : religion == cl_CharacterSystem::kReligionEvangelic ? kProtestantChurchType
                                                                        : -1;
  cl_Settlement* settlement = GetSettlement();
  kernel::cl_CoreNode* buildings =
      type != -1 && m_pWorld && settlement ? settlement->GetBuildings() : nullptr;
  services::cl_Vector3 here;
  if (!buildings || !GetWorldPosition(here)) return nullptr;
  cl_Building* nearest = nullptr;
  float best = 0.0f;
  for (int i = 0; i < buildings->GetChildCnt(); ++i) {
    auto* building = yarvo::DynamicCast<cl_Building>(buildings->GetChildAt(i));
    services::cl_Vector3 there;
    if (!building || building->GetType() != type || !building->GetWorldPosition(there)) continue;
    float const dx = there.x - here.x, dy = there.y - here.y, dz = there.z - here.z;
    float const distance = dx * dx + dy * dy + dz * dz;
    // On equal distance the first found stays.
    if (!nearest || distance < best) {
      nearest = building;
      best = distance;
    }
  }
  return nearest;
}

// ---- character and physics ----

void cl_Sim::OnSkillChange(int skill) {
  if (skill == kAllSkills || skill == kSimLifeConstitution) {
    SetupInventory();
    SetupMaxHP();
    // A sim being made has its day of death drawn by its character's set-up, whose closing notice
    // of all skills draws no third time; a constitution that a template or a profession gives it
    // lengthens or shortens its life, so that change draws the day again.
    if (m_CharacterSystem && (m_Initialised || skill == kSimLifeConstitution))
      m_CharacterSystem->CalcDayOfDeath();
  }
  if (skill == kAllSkills || skill == kDexterity) {
    cl_CharacterSystem* character = MakeCharacterSystem();
    int const dexterity = std::max(1, character->GetUnmodifiedSkillValue(kDexterity) +
                                          character->GetSkillModifier(kDexterity));
    m_ImpactHolder.RemoveImpact(kSpeedImpact, kDexteritySource);
    cl_GImpact speed(kSpeedImpact, 1.0f + 0.01f * static_cast<float>(dexterity),
                     cl_GImpact::EN_TIME_LASTING, -1.0f);
    speed.SetSource(kDexteritySource);
    m_ImpactHolder.AddImpact(speed);
  }
}

bool cl_Sim::ProcessPhysicsEvent(float time, float step) {
  // The emotes advance; the model brings its render data up to date. Most characters show no
  // emote in most frames: the emotes are asked only where a text, a text's emote or a timed emote
  // runs, the three things their step looks at.
  if (m_CharModel) {
    if (m_TextObject || (m_EmoteScript && m_TextEmote) || m_EmoteTimeLeft != -1.0f)
      ProcessEmotes(step);
    m_CharModel->SetupRenderData(time, step);
  }
  if (!FrameOnlyNotesTheTime()) {
    // A frame that may end the object (a death, a stopped script, a task or a fight) may let it
    // go: it is held while it looks at itself afterwards. Such a frame mostly ends a script and
    // leaves nothing to do (the next script sleeps, or none was started); then the character
    // sleeps from here, as the next step's visit, which would only count and note the time,
    // would have put it to sleep.
    cl_SmartPointer<cl_Sim> const held = this;
    bool const result = cl_MovingSimObject::ProcessPhysicsEvent(time, step);
    SleepIfOnlyCounting();
    return result;
  }
  bool const result = cl_MovingSimObject::ProcessPhysicsEvent(time, step);
  SleepIfOnlyCounting();
  return result;
}

void cl_Sim::SleepIfOnlyCounting() {
  if (m_TextObject || (m_EmoteScript && m_TextEmote) || m_EmoteTimeLeft != -1.0f) return;
  if (m_CharModel && !m_CharModel->OnlyCountsSteps()) return;
  if (!FrameOnlyNotesTheTime() || !SleepPhysicsIfIdle(FrameOf<cl_Sim>())) return;
  // Asleep from the next step on: the scripts' stops and the model's changes reach it from now.
  // A script that tells another of its stop keeps it awake (woken at once, in its own visit, it
  // has slept through no step).
  shellkit::cl_LuaScript* const scripts[2] = {m_spCurrentScript, m_spInitScript};
  for (shellkit::cl_LuaScript* script : scripts) {
    if (script && !script->SetStopHook(&cl_Sim::WakeOnStop, this)) {
      WakePhysics();
      return;
    }
  }
  if (m_CharModel) m_CharModel->SetSleeper(this);
}

void cl_Sim::ForgetSleepHooks() {
  if (m_spCurrentScript) m_spCurrentScript->ClearStopHook(this);
  if (m_spInitScript) m_spInitScript->ClearStopHook(this);
  if (m_CharModel) m_CharModel->ForgetSleeper(this);
}

void cl_Sim::WakeOnStop(cl_RootRef& sim) { static_cast<cl_Sim&>(sim).WakePhysics(); }

bool cl_Sim::SleepsOnWithScript(shellkit::cl_LuaScript* replaced, shellkit::cl_LuaScript* script,
                                shellkit::cl_LuaScript* kept) {
  // Asleep, the character was put to sleep by SleepIfOnlyCounting (no other frame's rule puts a
  // character to sleep) and its scripts tell it of their stop. Its frames read of a script only
  // whether it has stopped: one that has not, and tells this character when it does, changes
  // nothing they would do until then, so the visit that would only set that hook and fall
  // asleep again is spared. A script stopped already, or telling another, needs the frames.
  if (script && (script->cl_LuaScript::GetState() == shellkit::i_Script::EN_SCRIPT_STOPPED ||
                 !script->SetStopHook(&cl_Sim::WakeOnStop, this)))
    return false;
  // The script let go of no longer tells it (unless it is still held in the other place).
  if (replaced && replaced != script && replaced != kept) replaced->ClearStopHook(this);
  return true;
}

void cl_Sim::CatchUpSleptSteps(uint64_t steps, float length) {
  cl_MovingSimObject::CatchUpSleptSteps(steps, length);
  if (m_CharModel) m_CharModel->HoldSleptSteps(this, steps, length);
  ForgetSleepHooks();
}

void cl_Sim::NoteFrameReads(playcore::st_FrameReads& reads) const {
  cl_MovingSimObject::NoteFrameReads(reads);
  reads.Add(&m_CharModel);
  if (m_CharModel) m_CharModel->NoteFrameReads(reads);
}

}  // namespace yarvo::orvelgameobjects
