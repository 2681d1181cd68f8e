/*
 * Creates, finds and drops the cutscenes of a world, which are kept as child nodes of a manager.
 * The world builds the manager on first request and links itself to it, and without that link
 * CreateCutscene returns null. A cutscene is both a child here and an object of the world, so
 * creating and destroying it has to deal with both.
 */
#include "orvelgameobjects/CutsceneMgr.h"

#include <cstring>

#include "kernel/Ascii.h"
#include "kernel/PropertyHolder.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Cutscene.h"
#include "orvelgameobjects/OrvelWorld.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_CutsceneMgr, kernel::cl_CoreNode, 2)

cl_Cutscene* cl_CutsceneMgr::CreateCutscene(kernel::cl_String const& name) {
  if (!m_pWorld) return nullptr;
  // The world's object factory takes the folder and file from these properties.
  cl_SmartPointer<kernel::cl_PropTempHolder> properties = new kernel::cl_PropTempHolder();
  properties->SetValueString("Dir", "Cutscenes");
  properties->SetValueString("File", name.GetBuffer() ? name.GetBuffer() : "");
  auto* cutscene = yarvo::DynamicCast<cl_Cutscene>(
      static_cast<cl_Root*>(m_pWorld->CreateNewObject("cl_Cutscene", properties)));
  if (!cutscene) return nullptr;
  if (playcore::cl_AliasDataHolder* holder = cutscene->GetAliasDataHolder())
    holder->AddAlias("owner", cutscene, true);
  AddChild(*cutscene);
  return cutscene;
}

void cl_CutsceneMgr::DestroyCutscene(cl_Cutscene* cutscene) {
  if (!cutscene) return;
  // Leaving the child list and the world may release the last other references; this one keeps the
  // cutscene alive for SetDestroyed below.
  cl_SmartPointer<cl_Cutscene> held = cutscene;
  RemoveChild(*cutscene);
  if (m_pWorld) m_pWorld->DetachObject(*cutscene);
  // Scripts may still name it until the world lets it go: it counts as gone from now on.
  cutscene->SetDestroyed();
}

// Name and alias must both match, the name without regard to case. A null object finds a cutscene
// whose alias yields null.
cl_Cutscene* cl_CutsceneMgr::GetCutscene(kernel::cl_String const& name,
                                         kernel::cl_String const& aliasName,
                                         kernel::cl_Serializeable* object) {
  char const* wanted = name.GetBuffer() ? name.GetBuffer() : "";
  for (int i = 0; i < GetChildCnt(); ++i) {
    auto* cutscene = yarvo::DynamicCast<cl_Cutscene>(GetChildAt(i));
    if (!cutscene ||
        !kernel::EqualsNoCase(cutscene->GetName() ? cutscene->GetName() : "", wanted)) {
      continue;
    }
    if (cutscene->GetAlias(aliasName.GetBuffer() ? aliasName.GetBuffer() : "") == object)
      return cutscene;
  }
  return nullptr;
}

bool cl_CutsceneMgr::Load(kernel::cl_SerializeStream& stream) {
  // Records before version 2 hold no node part, so the node's own Load is skipped for them.
  if (stream.GetClassVersion(m_cs) < 2) return kernel::cl_Serializeable::Load(stream);
  return kernel::cl_CoreNode::Load(stream);
}

bool cl_CutsceneMgr::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  bool const result = kernel::cl_CoreNode::PostLoadObjects(stream);
  for (int i = 0; i < GetChildCnt(); ++i) {
    auto* cutscene = yarvo::DynamicCast<cl_Cutscene>(GetChildAt(i));
    // Unlike GetCutscene, this comparison heeds case.
    if (!cutscene || !cutscene->GetName() || std::strcmp(cutscene->GetName(), "Funeral") != 0)
      continue;
    // Keeps the cutscene alive between leaving its slot and DetachObject.
    cl_SmartPointer<cl_Cutscene> held = cutscene;
    SetChildAt(nullptr, i);
    if (m_pWorld) m_pWorld->DetachObject(*cutscene);
  }
  return result;
}

}  // namespace yarvo::orvelgameobjects

namespace yarvo::orvelgameobjects {

cl_CutsceneMgr* cl_OrvelWorld::GetCutsceneMgr() {
  if (!m_spCutsceneMgr) {
    m_spCutsceneMgr = new cl_CutsceneMgr();
    m_spCutsceneMgr->SetWorld(this);
  }
  return m_spCutsceneMgr;
}

}  // namespace yarvo::orvelgameobjects
