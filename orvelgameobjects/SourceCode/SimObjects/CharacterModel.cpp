#include "orvelgameobjects/CharacterModel.h"

#include <algorithm>

#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "kernel/Core.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "RecordBounds.h"
#include "services/Database.h"
#include "services/Table.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_CharacterModel, cl_Serializeable, 0)

uint32_t cl_CharacterModel::ms_CharacterModelDetailLevel = 1;
uint32_t cl_CharacterModel::ms_SkipLODLevel = 0;

// ---- model ----

void cl_CharacterModel::UpdateRenderModel() {
  // Only a changed description is handed over, and only to a render model; there is none yet.
}

bool cl_CharacterModel::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_Serializeable::CollectObjects(stream)) return false;
  if (m_pWorld) m_pWorld->CollectObjects(stream);
  return true;
}

bool cl_CharacterModel::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_Serializeable::Save(stream)) return false;
  stream.WriteLinkID(m_pWorld);
  stream << m_Position.x << m_Position.y << m_Position.z << m_Rotation.x << m_Rotation.y << m_Rotation.z << m_Reserved;
  m_Desc.Save(stream);
  stream << m_SimID << m_InTerrain << m_OverrideVisibility;
  return true;
}

bool cl_CharacterModel::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_Serializeable::Load(stream)) return false;
  stream.ReadLinkID();
  if (stream.BytesLeft() < 7 * 4) return false;
  stream >> m_Position.x >> m_Position.y >> m_Position.z >> m_Rotation.x >> m_Rotation.y >> m_Rotation.z >> m_Reserved;
  if (!m_Desc.Load(stream) || stream.BytesLeft() < 6) return false;
  stream >> m_SimID >> m_InTerrain >> m_OverrideVisibility;
  m_Visible = false;
  return true;
}

bool cl_CharacterModel::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_Serializeable::LinkObjects(stream)) return false;
  m_pWorld = yarvo::DynamicCast<cl_OrvelWorld>(static_cast<cl_Root*>(stream.LinkSerializeable()));
  return true;
}

void cl_CharacterModel::SetScene(drawcore::i_Scene3D* scene) {
  drawcore::i_Scene3D* old = m_pScene;
  m_pScene = scene;
  // Only an object already made moves; one made later goes where the model is then.
  if (!m_spObject3D || old == scene || m_spObject3D->GetParentObject()) return;
  if (old) old->RemoveObject(m_spObject3D);
  m_spObject3D->SetPosition(m_Position);
  m_spObject3D->SetRotation(m_Rotation);
  if (scene) scene->AddObject(m_spObject3D);
}

}  // namespace yarvo::orvelgameobjects
