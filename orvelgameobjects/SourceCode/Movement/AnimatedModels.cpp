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
      services::cl_LogSystem::GetInstance()->LogError(
          "@World #E no model world: the sims do not animate");
    }
  }
  return m_spModelWorld3D;
}

drawcore::i_AnimatedObject3D* cl_Sim::GetAnimatedObject3D() {
  cl_CharacterModel* model = GetCharModel();
  return model ? model->GetAnimatedObject3D() : nullptr;
}

}  // namespace yarvo::orvelgameobjects
