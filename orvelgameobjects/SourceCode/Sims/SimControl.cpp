// Who may steer a sim, the cutscenes it plays a part in, and its fight controller.
#include "kernel/Core.h"
#include "orvelgameobjects/Cutscene.h"
#include "orvelgameobjects/CutsceneMgr.h"
#include "orvelgameobjects/DynastyBasics.h"
#include "orvelgameobjects/FightCtrl.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OrvelCameraCtrl.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/Game.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

namespace {
constexpr int kSimControlFighterClass = 4;

// The local player's dynasty, whichever peer asks.
bool IsLocalPlayers(cl_OrvelWorld* world, cl_Dynasty const* dynasty) {
  return world && DynastyIsPlayer(dynasty) && world->GetLocalPlayerDynasty() == dynasty;
}

// Null when the core, the game or the camera module cannot be found, so callers have to test the
// result.
cl_OrvelCameraCtrl* Camera() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  auto* game =
      core ? yarvo::DynamicCast<playcore::i_Game>(core->FindNode("\\Application\\Game")) : nullptr;
  return game ? yarvo::DynamicCast<cl_OrvelCameraCtrl>(game->GetModuleByName("CameraCtrl"))
              : nullptr;
}
}  // namespace

// ---- control

bool cl_Sim::CanBeControlled(cl_Dynasty const* dynasty) {
  // With total control on, the local player's dynasty passes before ownership, state impacts and
  // party membership are looked at, so it may steer sims of other dynasties too.
  if (cl_OrvelWorld::s_bPlayerHasTotalControl && IsLocalPlayers(GetOrvelWorld(), dynasty))
    return true;
  if (!dynasty || dynasty != GetDynasty() || GetStateImpact("no_control") != 0) return false;
  // A dynasty's own sim has to be in the party; any other sim of that dynasty has to be in the
  // working state.
  return IsDynastySim() ? IsPartyMember() : GetState(STATE_WORKING);
}

// Looser than CanBeControlled in two ways: a no_control impact is tolerated while the sim has a
// cutscene or the cutscene state, and a dynasty sim need not be in the party.
bool cl_Sim::CanBeControlledInCutscene(cl_Dynasty* dynasty) {
  if (cl_OrvelWorld::s_bPlayerHasTotalControl && IsLocalPlayers(GetOrvelWorld(), dynasty))
    return true;
  if (!dynasty || dynasty != GetDynasty()) return false;
  if (GetStateImpact("no_control") != 0 && !GetCutscene() && !GetState(STATE_CUTSCENE))
    return false;
  return IsDynastySim() || GetState(STATE_WORKING);
}

// ---- cutscenes

void cl_Sim::SetCutscene(cl_Cutscene* cutscene) {
  // The link is set first because PlayerEnterCutscene reads it back. Passing null clears the
  // state, and that call then returns without touching the camera.
  m_Cutscene = cutscene;
  SetState(STATE_CUTSCENE, cutscene != nullptr);
  PlayerEnterCutscene();
}

cl_Cutscene* cl_Sim::GetCutscene() const { return m_Cutscene.Get(); }

void cl_Sim::PlayerEnterCutscene() {
  cl_Cutscene* cutscene = GetCutscene();
  if (!cutscene || !IsLocalPlayers(GetOrvelWorld(), GetDynasty())) return;
  kernel::cl_CoreNode* selection = cl_OrvelWorld::GetSelectionNode();
  // The camera follows into the cutscene only if this sim is part of the current selection.
  if (!selection || !selection->IsLink(*this)) return;
  if (cl_OrvelCameraCtrl* camera = Camera()) camera->EnterCutscene(cutscene);
}

bool cl_Sim::HasCutsceneRole(char const* cutsceneName, char const* alias) {
  cl_OrvelWorld* world = GetOrvelWorld();
  if (!world || !cutsceneName || !alias) return false;
  return world->GetCutsceneMgr()->GetCutscene(cutsceneName, alias, this) != nullptr;
}

// ---- fighting

cl_FightCtrl* cl_Sim::CreateFightCtrl() {
  cl_SmartPointer<cl_FightCtrl> fight = new cl_FightCtrl();
  WakePhysics();
  // Stored before Init, which is given this sim, so the controller can already be reached through
  // it meanwhile. A failed Init has to take it back, leaving the sim without one.
  m_spFightCtrl = fight;
  if (!fight->Init("cl_SimFightBehavior", this)) {
    services::cl_LogSystem::GetInstance()->LogError(
        "@StateMachine cl_Sim::CreateFightCtrl - %s could not create FightController", GetName());
    m_spFightCtrl = nullptr;
    return nullptr;
  }
  // All three must hold for a sim to flee: no dynasty, a class other than fighter and no Berserker
  // property. A fighter without a dynasty is thus not told to flee.
  if (GetDynastyId() == -1 && GetClass() != kSimControlFighterClass && !GetProperty("Berserker"))
    fight->SetFleeFromFights(true);
  return fight;
}

}  // namespace yarvo::orvelgameobjects
