#include "orvelgameobjects/ImpactEffectMgr.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/World3D.h"
#include "kernel/Core.h"
#include "kernel/FileName.h"
#include "kernel/SerializeStream.h"
#include "../World/RecordBounds.h"
#include "services/Database.h"
#include "services/Log.h"
#include "services/Table.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_ImpactEffectMgr, cl_Serializeable, 0)

uint32_t cl_ImpactEffectMgr::ms_LocalPlayerDynastyFlagID = 0;

namespace {

// Bytes of one entry in the record: behaviour, index, flag, offset.
constexpr int kEntryBytes = 1 + 4 + 1 + 4;
// Below this a placing is immediate; above it the model moves over 1.5 times the time.
constexpr float kTimedMoveThreshold = 0.001f;
constexpr float kTimedMoveFactor = 1.5f;
constexpr int kObjectModeEffect = 1;

services::cl_Record* EffectRow(uint32_t index) {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  auto* database =
      core ? yarvo::DynamicCast<services::cl_Database>(core->FindNode("\\Database", false))
           : nullptr;
  services::cl_Table* table = database ? database->GetTable("AnimationEffects") : nullptr;
  // Row numbers of the table are ints; an index beyond them names no row.
  return table && index <= static_cast<uint32_t>(table->GetMaxRecordID())
             ? table->GetRecord(static_cast<int>(index))
             : nullptr;
}

// The row's behaviour, kept as a byte; a missing row counts as "any other".
uint8_t BehaviourOf(uint32_t index) {
  services::cl_Record* row = EffectRow(index);
  return static_cast<uint8_t>(row ? row->GetInt("behaviour") : 0);
}

// Whether a value is 0.0 or -0.0, read from its bits: a flag-bit value may be a denormal, which
// the simulation's float mode (denormals are zero) would otherwise compare equal to 0.0, so the
// answer would depend on whatever last set the thread's mode.
bool IsZero(float value) { return (std::bit_cast<uint32_t>(value) & 0x7FFFFFFFu) == 0; }

// Whether a value keeps an effect of that behaviour: the truncated value is the flag number
// (3), the flag's bit is set in the float's own bits (4), or the value is not 0.0 (any other).
bool Keeps(uint8_t behaviour, float value, uint32_t flag) {
  if (IsZero(value)) return false;
  switch (behaviour) {
    case cl_ImpactEffectMgr::EN_BEHAVIOUR_FLAG_NUMBER: {
      // A value outside the flag numbers' range, or NaN, names no flag.
      double const truncated = std::trunc(static_cast<double>(value));
      return truncated >= 0.0 && truncated <= 4294967295.0 &&
             static_cast<uint32_t>(truncated) == flag;
    }
    case cl_ImpactEffectMgr::EN_BEHAVIOUR_FLAG_BIT:
      return (std::bit_cast<uint32_t>(value) >> (flag % 32u)) & 1u;
    default:
      return true;
  }
}

void Detach(drawcore::i_Object3D* object) {
  if (drawcore::i_Scene3D* parent = object ? object->GetScene() : nullptr)
    parent->RemoveObject(object);
}

}  // namespace

cl_ImpactEffectMgr::cl_ImpactEffectMgr() = default;

cl_ImpactEffectMgr::~cl_ImpactEffectMgr() {
  RemoveEffects();
  m_spScene = nullptr;
}

void cl_ImpactEffectMgr::SetModelStats(float spacing, float scale) {
  m_fSpacing = spacing;
  m_fScale = scale;
}

void cl_ImpactEffectMgr::SetViewStats(float spacing, float scale) {
  m_fViewSpacing = spacing;
  m_fViewScale = scale;
}

void cl_ImpactEffectMgr::SetLocalPlayerDynastyFlagID(uint32_t flag) {
  ms_LocalPlayerDynastyFlagID = flag;
}
uint32_t cl_ImpactEffectMgr::GetLocalPlayerDynastyFlagID() { return ms_LocalPlayerDynastyFlagID; }

cl_ImpactEffectMgr::st_EffectData* cl_ImpactEffectMgr::GetEffectByIdx(uint32_t index) {
  for (st_EffectData* effect : m_Effects) {
    if (effect && effect->m_EffectIdx == index) return effect;
  }
  return nullptr;
}

void cl_ImpactEffectMgr::SetEffectValue(uint32_t index, float value) {
  if (st_EffectData* effect = GetEffectByIdx(index)) {
    SetEffectValue(*effect, value);
    return;
  }
  if (IsZero(value)) return;
  uint8_t const behaviour = BehaviourOf(index);
  if (!Keeps(behaviour, value, ms_LocalPlayerDynastyFlagID)) return;
  auto* effect = new st_EffectData();
  effect->m_EffectIdx = index;
  effect->m_Behaviour = behaviour;
  effect->m_fOffset = m_fNextOffset;
  m_fNextOffset += m_fSpacing;
  m_Effects.push_back(effect);
  SetEffectValue(*effect, value);
}

void cl_ImpactEffectMgr::SetEffectValue(st_EffectData& effect, float value) {
  if (!Keeps(effect.m_Behaviour, value, ms_LocalPlayerDynastyFlagID)) {
    HideObject(effect);
    RemoveEffect(effect);
    return;
  }
  if (!effect.m_spObject && m_bShown) ShowObject(effect);
}

services::cl_Vector3 cl_ImpactEffectMgr::PlaceOf(st_EffectData const& effect) const {
  services::cl_Vector3 place = m_Anchor;
  if (m_fViewSpacing > 0.0f && m_fSpacing != 0.0f) {
    place.y += 0.5f * m_fViewSpacing + effect.m_fOffset * (m_fViewSpacing / m_fSpacing);
  } else {
    place.y += 0.5f * m_fSpacing + effect.m_fOffset;
  }
  return place;
}

void cl_ImpactEffectMgr::ShowObject(st_EffectData& effect) {
  if (effect.m_spObject) HideObject(effect);
  services::cl_Record* row = EffectRow(effect.m_EffectIdx);
  char const* file = row ? row->GetString("filename") : nullptr;
  if (!file || !*file) return;
  // The table names a model of the game's data; one outside the data folder is refused.
  if (!kernel::IsConfinedPath(file)) {
    services::cl_LogSystem::GetInstance()->LogError(
        "#E cl_ImpactEffectMgr : effect model %s leaves the data folder", file);
    return;
  }
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  auto* world3D =
      core ? yarvo::DynamicCast<drawcore::i_World3D>(core->FindNode("\\World3D", false)) : nullptr;
  cl_SmartPointer<drawcore::i_Object3D> model = world3D ? world3D->LoadModel(file) : nullptr;
  if (!model) return;
  effect.m_spObject = model;
  model->SetActive(kObjectModeEffect);
  if (m_spScene) m_spScene->AddObject(model);
  model->SetPosition(PlaceOf(effect));
  model->SetScale(ShownScale());
}

void cl_ImpactEffectMgr::HideObject(st_EffectData& effect) {
  if (!effect.m_spObject) return;
  Detach(effect.m_spObject);
  effect.m_spObject = nullptr;
}

void cl_ImpactEffectMgr::RemoveEffect(st_EffectData& effect) {
  auto const found = std::find(m_Effects.begin(), m_Effects.end(), &effect);
  if (found == m_Effects.end()) return;
  HideObject(effect);
  m_fNextOffset -= m_fSpacing;
  // The last entry fills the gap and takes over its stacking place; its model keeps its old
  // position until it is placed again.
  st_EffectData* const last = m_Effects.back();
  if (last != &effect) {
    last->m_fOffset = effect.m_fOffset;
    *found = last;
  }
  m_Effects.pop_back();
  delete &effect;
}

void cl_ImpactEffectMgr::Show() {
  if (!m_bShown) {
    for (st_EffectData* effect : m_Effects) {
      if (effect) ShowObject(*effect);
    }
  }
  m_bShown = true;
}

void cl_ImpactEffectMgr::Hide() {
  if (!m_bShown) return;
  for (st_EffectData* effect : m_Effects) {
    if (effect) HideObject(*effect);
  }
  m_bShown = false;
}

void cl_ImpactEffectMgr::RemoveEffects() {
  for (st_EffectData* effect : m_Effects) {
    if (!effect) continue;
    HideObject(*effect);
    delete effect;
  }
  m_Effects.clear();
}

void cl_ImpactEffectMgr::UpdateObjects(drawcore::i_Scene3D* scene,
                                       services::cl_Vector3 const& anchor, float time) {
  if (m_spScene.Get() != scene) m_spScene = scene;
  m_Anchor = anchor;
  if (!m_bShown) return;
  for (st_EffectData* effect : m_Effects) {
    drawcore::i_Object3D* const model = effect ? effect->m_spObject.Get() : nullptr;
    if (!model) continue;
    if (model->GetScene() != scene) {
      Detach(model);
      if (scene) scene->AddObject(model);
    }
    services::cl_Vector3 const place = PlaceOf(*effect);
    if (time > kTimedMoveThreshold) {
      model->MoveTo(place, kTimedMoveFactor * time);
    } else {
      model->SetPosition(place);
    }
    model->SetScale(ShownScale());
  }
}

// ---- savegame ----

bool cl_ImpactEffectMgr::CollectObjects(kernel::cl_SerializeStream& stream) {
  return kernel::cl_Serializeable::CollectObjects(stream);
}

bool cl_ImpactEffectMgr::Save(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_Serializeable::Save(stream)) return false;
  int const count = static_cast<int>(
      std::count_if(m_Effects.begin(), m_Effects.end(), [](auto* e) { return e; }));
  stream << m_fNextOffset << m_fSpacing << m_fScale << count;
  for (st_EffectData const* effect : m_Effects) {
    if (!effect) continue;
    stream << effect->m_Behaviour << static_cast<int>(effect->m_EffectIdx) << effect->m_Flag
           << effect->m_fOffset;
  }
  return true;
}

bool cl_ImpactEffectMgr::Load(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_Serializeable::Load(stream)) return false;
  float nextOffset = 0.0f, spacing = 0.0f, scale = 0.0f;
  int32_t count = 0;
  if (!record::ReadFloat(stream, nextOffset) || !record::ReadFloat(stream, spacing) ||
      !record::ReadFloat(stream, scale) || !record::ReadInt(stream, count) ||
      !record::Holds(stream, count, kEntryBytes)) {
    return false;
  }
  std::vector<st_EffectData> read(static_cast<size_t>(count));
  for (st_EffectData& effect : read) {
    int index = 0;
    stream >> effect.m_Behaviour >> index >> effect.m_Flag >> effect.m_fOffset;
    effect.m_EffectIdx = static_cast<uint32_t>(index);
  }
  Hide();
  m_fNextOffset = nextOffset;
  m_fSpacing = spacing;
  m_fScale = scale;
  for (st_EffectData& effect : read) m_Effects.push_back(new st_EffectData(effect));
  m_bShown = false;
  return true;
}

}  // namespace yarvo::orvelgameobjects
