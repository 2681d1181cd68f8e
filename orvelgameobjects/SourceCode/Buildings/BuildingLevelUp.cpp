// Levelling a building up: whether it may, the state that carries it out over game time, the
// switch to the next prototype with what the prototype shapes, and the HUD's level-up tree.
#include <string>
#include <vector>

#include "kernel/Core.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/HUDEvents.h"
#include "orvelgameobjects/OrvelCameraCtrl.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/PresetManager.h"
#include "orvelgameobjects/RoadPainter.h"
#include "orvelgameobjects/Room.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/SimBasics.h"
#include "orvelgameobjects/TerrainPuncher.h"
#include "orvelgameobjects/TreeData.h"
#include "playcore/Game.h"
#include "playcore/TextSystem.h"
#include "services/Variant.h"

namespace yarvo::orvelgameobjects {

namespace {

// Types that never level up: type 30 and buildable resources.
constexpr int kTypeNoLevelUp = 30;

// GetLevelUpBuilding, CanLevelUp and InternalLevelUp's own choice of target all ask this, so a
// type added here is barred in all three.
bool NeverLevelsUp(t_BuildingInfo const& info) {
  return info.type == kTypeNoLevelUp || info.type == EN_BUILDINGTYPE_BUILDABLERESOURCE;
}

// Null while no core exists, so callers must test the result.
kernel::cl_CoreNode* GameNode() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? core->FindNode("\\Application\\Game") : nullptr;
}

// Each step may fail and then gives null: no game node, a node that is no game, or a module of
// another type.
cl_OrvelCameraCtrl* CameraCtrl() {
  auto* game = yarvo::DynamicCast<playcore::i_Game>(GameNode());
  return game ? yarvo::DynamicCast<cl_OrvelCameraCtrl>(game->GetModuleByName("CameraCtrl"))
              : nullptr;
}

void SendHudEvent(cl_HUDGameEvent::en_Type type, int objectID) {
  cl_HUDGameEvent event(type);
  event.m_ObjectID = objectID;
  event.SendToHud();
}

// The text made from the source with its arguments filled in; empty when none is made.
kernel::cl_UnicodeString Text(playcore::cl_TextSystem& texts, char const* source,
                              services::cl_Variant const& p1 = services::cl_Variant(),
                              services::cl_Variant const& p2 = services::cl_Variant()) {
  cl_SmartPointer<playcore::i_TextObject> made = texts.MakeText(source, nullptr, p1, p2);
  return made ? made->GetLocalizedText() : kernel::cl_UnicodeString();
}

}  // namespace

// The first listed target is the default one; -1 means there is none.
int cl_Building::GetLevelUpBuilding() const {
  t_BuildingInfo const* info = GetInfo();
  if (!info || NeverLevelsUp(*info) || info->levelUps.empty()) return -1;
  return info->levelUps.front();
}

// With proto -1 this asks whether any member of the owner's dynasty may hold the next level. With
// a prototype it also has to stand in the building's level-up list.
bool cl_Building::CanLevelUp(int proto) {
  t_BuildingInfo const* info = GetInfo();
  if (info && NeverLevelsUp(*info)) return false;
  if (GetStateImpact("no_upgrades") != 0) return false;
  bool ok = false;
  int const cls = GetClass();
  int const type = GetType();
  // Public buildings and worker housing have no owner to ask: only a listed target answers.
  if (cls != EN_BUILDINGCLASS_PUBLICBUILDING && type != EN_BUILDINGTYPE_WORKER_HOUSING) {
    cl_Sim* owner = GetOwnerSim();
    cl_Dynasty* dynasty = owner ? SimObject(owner)->GetDynasty() : nullptr;
    if (!dynasty || dynasty->GetMemberCount() == 0) return false;
    // One fitting member is enough, and the search stops there. Slots may be empty, hence the null
    // test.
    for (int i = 0; i < cl_Dynasty::kMaxMembers && !ok; ++i) {
      cl_Sim* member = dynasty->GetMember(i);
      ok = member && CanBeOwnedBy(member, cls, type, GetLevel() + 1);
    }
    if (!ok) return false;
  }
  if (proto != -1) {
    // Starts over, so the owner's yes does not stand in for a target missing from the list. A
    // public building asked with -1 skips this block and keeps the false set at the top.
    ok = false;
    if (info) {
      for (int target : info->levelUps) ok = ok || target == proto;
    }
  }
  return ok;
}

// Does not switch the prototype itself: it notes the target and sets the state. CanLevelUp sees
// the caller's proto before -1 is replaced, so a public building must be given its target.
bool cl_Building::LevelMeUp(int proto) {
  if (!CanLevelUp(proto)) return false;
  if (proto == -1) proto = GetLevelUpBuilding();
  if (proto == -1) return false;
  // Written before the state is set, so the target is already there when the state begins.
  SetValueInt("LevelUpProto", proto);
  // A data pack without the state names no bit: setting "all bits" would set every state.
  uint64_t const state = cl_OrvelObject::FindState("levelingup");
  if (cl_OrvelObject::GetStateInfo(state)) SetState(state, true);
  return true;
}

// Makes the switch at once, without asking CanLevelUp. The order matters: first the ground under
// the old form, then the new prototype, then whatever is derived from it, and last the HUD and the
// script.
bool cl_Building::InternalLevelUp(int proto, bool rebuildRooms) {
  // Zero or less picks the first listed target. A positive proto is taken as given and not checked
  // against the list.
  if (proto <= 0) {
    t_BuildingInfo const* info = GetInfo();
    if (!info || NeverLevelsUp(*info) || info->levelUps.empty() || info->levelUps.front() == -1)
      return false;
    proto = info->levelUps.front();
  }
  // Has to run before InitProto, while the building still has its old prototype.
  if (m_pWorld && !playcore::cl_SimWorld::IsEditor()) {
    cl_TerrainCollisionPuncher::PunchMapToTerrain(
        m_pWorld, GetPosition(), GetRotation(), CollisionName(),
        st_PunchParams{-1, -1, 4, 5, 128, 4, false}, false);
  }
  // The steps below read the new prototype, so none of them may move above this call.
  InitProto(proto);
  kernel::cl_CoreNode* game = GameNode();
  // In the editor the switch ends here with success: no upgrades, rooms, events or script.
  if (game && game->GetValueInt("Editor") == 1) return true;

  CreateStdUpgrades();
  SetupPathData();
  SetupBasementMaterial();
  // The model is rebuilt only if render data exists already.
  if (IsRenderDataInit()) Setup3DModel();
  if (m_pWorld) {
    if (t_BuildingInfo const* info = GetInfo()) {
      std::vector<services::cl_Vector3> removed;
      m_pWorld->RemoveNearObjects(*info, GetRotation(), GetPosition(), removed);
    }
    if (auto* presets = yarvo::DynamicCast<cl_PresetManager>(m_pWorld->GetPresetManager())) {
      presets->AddBestFittingPreset(GetID(), m_pWorld);
    }
  }

  if (rebuildRooms) {
    kernel::cl_CoreNode* rooms = GetRoomsNode();
    auto* main = rooms ? yarvo::DynamicCast<cl_Room>(rooms->GetChildAt(0)) : nullptr;
    int const scene =
        static_cast<int>(cl_Room::GetRoomSceneID(static_cast<unsigned int>(m_Proto), 0));
    // The main room is replaced only if the new prototype names a scene and it differs from the
    // present one. Otherwise the room and the people in it stay.
    if (main && scene != 0 && scene != main->GetSceneID()) {
      // Holds the old room while its place in the node is taken; its ID and the detaching below
      // still need it.
      cl_SmartPointer<cl_Room> old = main;
      // People leave before the room is swapped, while it is still in its place.
      EvacuateAssigned();
      if (cl_SmartPointer<cl_Room> room =
              CreateRoom(0, cl_OrvelWorld::en_BuildingType2String(en_BuildingType(GetType())))) {
        rooms->SetChildAt(room, 0);
      }
      if (cl_OrvelCameraCtrl* camera = CameraCtrl();
          camera && camera->GetCurrentAreaID() == old->GetID()) {
        camera->EnterTerrain();
      }
      // Kept locators that point into the old room are dropped, or GetLocator would go on handing
      // out spots in a room that is gone. Names kept as misses stay in the map.
      int const oldID = old->GetID();
      std::erase_if(m_Locators, [oldID](auto const& entry) {
        playcore::cl_Position const* position = entry.second;
        return position &&
               (position->GetAssignedAreaID() == oldID || position->GetMoveAreaID() == oldID);
      });
      // Only true when no new room could be made; the place is then emptied instead of keeping the
      // old room.
      if (rooms->GetChildAt(0) == old) rooms->SetChildAt(nullptr, 0);
      if (m_pWorld) {
        m_pWorld->Detach(old);
        m_pWorld->DetachObject(*old);
      }
    }
    // Runs even if the main room was kept, since the new prototype may ask for other rooms.
    UpdateRooms();
    if (DoBuildStreet(GetClass(), GetType()) && !GetProperty("NoStreet")) {
      cl_PathPatternPainter painter;
      painter.ConnectObjects(this, GetSettlement());
    }
  }

  if (GetLocator("Smoke1") && m_spFunnel) SetFunnel(false, true);
  if (m_pWorld && cl_OrvelWorld::GetHud()) {
    SendHudEvent(cl_HUDGameEvent::EN_TYPE_BUILDING_CHANGED, GetID());
    SendHudEvent(cl_HUDGameEvent::EN_TYPE_UPGRADE_BUILT, GetID());
  }
  // The rooms build their path data from their scenes once they have them; the rooms' own
  // code takes that over.
  t_BuildingInfo const* info = GetInfo();
  // The script comes last, so it finds the building with its new prototype, rooms and locators.
  if (info && !info->script.IsEmpty())
    RunScriptUnscheduled(info->script, "OnLevelUp", nullptr, nullptr);
  return true;
}

// Walks the level-up lists in breadth from the first prototype of the line, one plane per step.
// The walk ends only when a plane has no successors, so the lists must not form a circle.
cl_SmartPointer<cl_TreeRoot> cl_Building::CreateLevelUpTree() {
  cl_SmartPointer<cl_TreeRoot> root = new cl_TreeRoot();
  root->SetOwnerID(GetID());
  int start = m_pWorld ? m_pWorld->GetStartBuildingProto(m_Proto) : 0;
  // Without a world or a known start the tree begins at the building's present prototype.
  if (start == 0) start = m_Proto;
  playcore::cl_TextSystem* texts = playcore::cl_TextSystem::GetInstance();
  std::vector<int> current{start};
  int plane = 0;
  while (!current.empty()) {
    std::vector<int> next;
    cl_SmartPointer<cl_PlaneNode> node = new cl_PlaneNode();
    root->RegisterPlane(*node, plane);
    // Raised before the caption is made, so plane 0 is shown as level 1.
    ++plane;
    node->SetCaption(
        Text(*texts, "@L%1l%2n", services::cl_Variant("Level"), services::cl_Variant(plane)));
    for (int proto : current) {
      // A prototype reached by two paths stands twice on the next plane.
      cl_OrvelWorld::GetLevelUpBuilding(proto, next);
      t_BuildingInfo const* info = cl_OrvelWorld::GetBuildingInfo(proto);
      // The successors were gathered above already, so a prototype without a record loses its own
      // entry but not the branch behind it.
      if (!info) continue;
      cl_SmartPointer<cl_TreeNode> entry = new cl_TreeNode();
      std::string const label = std::string("@L_BUILDING_") +
                                (info->name.GetBuffer() ? info->name.GetBuffer() : "") + "_NAME_+0";
      entry->SetText(Text(*texts, label.c_str()));
      entry->SetGamelogicId(proto);
      entry->SetGameObjectProto(proto);
      // CanLevelUp looks in the present building's list, so only direct next steps can be enabled;
      // earlier and later levels are shown but disabled.
      entry->SetEnabled(CanLevelUp(proto));
      node->RegisterNode(*entry);
    }
    current = std::move(next);
  }
  return root;
}

}  // namespace yarvo::orvelgameobjects
