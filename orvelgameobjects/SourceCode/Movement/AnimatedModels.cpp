// The models whose animations steer movement. A sim's behaviour takes its animation ids from its
// model and the controller pauses for as long as a one-shot animation plays, so every peer makes
// the same models from the same descriptions, whether it shows them or not.
#include "drawcore/AnimatedObject3D.h"
#include "drawcore/Object3D.h"
#include "drawcore/World3D.h"
#include "kernel/ClassRegistrar.h"
#include "orvelgameobjects/CharacterModel.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Sim.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

namespace {

// The sims' model description; every sim wears it until looks choose among several.
constexpr char const* kSimModelFile = "characters/sim.nif";
// The renderer's world class, made by name where no 3D world is shown: it reads the model
// descriptions without drawing anything.
constexpr char const* kModelWorldClass = "cl_StandInWorld";

}  // namespace

drawcore::i_World3D* cl_OrvelWorld::GetModelWorld3D() {
  if (drawcore::i_World3D* shown = GetWorld3D()) return shown;
  if (!m_spModelWorld3D && !m_bModelWorldMissing) {
    cl_Root* made = cl_ClassRegistrar::CreateObject(kModelWorldClass);
    m_spModelWorld3D = yarvo::DynamicCast<drawcore::i_World3D>(made);
    if (!m_spModelWorld3D) {
      delete made;
      m_bModelWorldMissing = true;
      services::cl_LogSystem::GetInstance()->LogError("@World #E no model world: the sims do not animate");
    }
  }
  return m_spModelWorld3D;
}

drawcore::i_Object3D* cl_CharacterModel::GetObject3D() {
  if (!m_spObject3D && !m_bObjectTried && m_pWorld) {
    m_bObjectTried = true;  // a missing description is reported once, by the model world
    drawcore::i_World3D* models = m_pWorld->GetModelWorld3D();
    m_spObject3D = models ? models->LoadModel(kSimModelFile) : nullptr;
    m_spAnimated = m_spObject3D ? yarvo::DynamicCast<drawcore::i_AnimatedObject3D>(
                                      m_spObject3D->GetInterface(&drawcore::i_AnimatedObject3D::m_cs, nullptr).Get())
                                : nullptr;
  }
  return m_spObject3D;
}

drawcore::i_AnimatedObject3D* cl_CharacterModel::GetAnimatedObject3D() {
  GetObject3D();
  return m_spAnimated;
}

drawcore::i_AnimatedObject3D* cl_Sim::GetAnimatedObject3D() {
  cl_CharacterModel* model = GetCharModel();
  return model ? model->GetAnimatedObject3D() : nullptr;
}

}  // namespace yarvo::orvelgameobjects
