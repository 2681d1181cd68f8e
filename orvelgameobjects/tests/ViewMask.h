// One player's view of a world, put aside while its save is taken: the jump positions, the
// remembered outdoor camera, the room the camera showed ("CameraLastRoomID"), the last camera each
// room and the terrain keep ("LastCamera*"), the area each sound source last heard the camera in
// and the distances the outdoor scene is drawn to (from each peer's graphics settings, set only
// where it is shown) are each peer's own and differ between peers by design, so a comparison of
// two peers' saves masks them. (The followed object is not saved at all.) So do the wander
// targets of the animal flocks and their times, which each viewer draws for itself. The file a
// world was read from ("File Location") is masked too: a game loaded from its savegame plays on as
// the same game that was never saved.
#pragma once

#include <vector>

#include "drawcore/Scene3D.h"
#include "kernel/Property.h"
#include "kernel/PropertyHolder.h"
#include "orvelgameobjects/GroundAnimalFlock.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Room.h"
#include "orvelgameobjects/SoundSource.h"
#include "orvelgameobjects/Terrain.h"

namespace viewmask {

// What `save` returns, run while the world's view state is reset; the view is back afterwards.
template <class Save>
auto WithViewMasked(yarvo::orvelgameobjects::cl_OrvelWorld& world, Save save) {
  using yarvo::orvelgameobjects::cl_OrvelWorld;
  using yarvo::orvelgameobjects::cl_SoundSource;
  std::vector<cl_OrvelWorld::t_JumpPosition> kept;
  for (int i = 0; i < cl_OrvelWorld::kJumpPositionCount; ++i) {
    kept.push_back(*world.GetJumpPosition(i));
    *world.GetJumpPosition(i) = cl_OrvelWorld::t_JumpPosition();
  }
  yarvo::services::cl_Vector3 camera;
  float zoom = 0.0f;
  float rotation = 0.0f;
  world.RetrieveTerrainCamera(camera, zoom, rotation);
  yarvo::services::cl_Vector3 none;
  world.MemorizeTerrainCamera(none, -1.0f, -1.0f);
  std::vector<std::pair<cl_SoundSource*, int>> areas;
  if (auto* sources = world.GetOrvelObjectsExact(static_cast<int>(cl_SoundSource::m_cs))) {
    for (auto* object : *sources) {
      if (auto* source = yarvo::DynamicCast<cl_SoundSource>(object)) {
        areas.emplace_back(source, source->GetLastArea());
        source->SetLastArea(-1);
      }
    }
  }
  // The draw distances the shown scene holds, taken off and put back in their order.
  std::vector<yarvo::cl_SmartPointer<yarvo::kernel::cl_Property>> distances;
  auto* terrain = yarvo::DynamicCast<yarvo::orvelgameobjects::cl_Terrain>(world.GetTerrain());
  yarvo::drawcore::i_Scene3D* ground = terrain ? terrain->GetGround() : nullptr;
  if (ground) {
    for (char const* name : {"DecoratorDistFactor", "TreeFadeOut", "NearFadeOut", "FadeOut"}) {
      if (yarvo::kernel::cl_Property* property = ground->GetProperty(name)) {
        distances.emplace_back(property);
        ground->RemoveProperty(*property);
      }
    }
  }
  // The view's named values, taken off their holders and put back afterwards.
  struct st_Value {
    yarvo::kernel::cl_PropertyHolder* holder;
    char const* name;
    int whole;
    float value;
    bool isInt;
  };
  std::vector<st_Value> values;
  auto take = [&values](yarvo::kernel::cl_PropertyHolder* holder, char const* name, bool isInt) {
    if (!holder || !holder->GetProperty(name)) return;
    values.push_back({holder, name, holder->GetValueInt(name), holder->GetValueFloat(name), isInt});
    holder->RemoveProperty(name);
  };
  take(&world, "CameraLastRoomID", true);
  // The file the world was read from: a map for a new game, a savegame for a loaded one.
  yarvo::kernel::cl_String location;
  bool const located =
      world.GetProperty("File Location") && world.GetValueString("File Location", location);
  // Emptied rather than taken off, so that the world's properties keep their order.
  if (located) world.SetValueString("File Location", "");
  std::vector<yarvo::kernel::cl_PropertyHolder*> areas3D;
  if (auto* rooms =
          world.GetOrvelObjectsExact(static_cast<int>(yarvo::orvelgameobjects::cl_Room::m_cs))) {
    for (auto* room : *rooms) areas3D.push_back(room);
  }
  areas3D.push_back(world.GetTerrain());
  for (auto* area : areas3D) {
    for (char const* name : {"LastCameraPosX", "LastCameraPosY", "LastCameraPosZ", "LastCameraRotX",
                             "LastCameraRotY", "LastCameraRotZ"}) {
      take(area, name, false);
    }
  }
  // The flocks' wander targets and their times, zero while the save is taken.
  struct st_FlockTarget {
    yarvo::orvelgameobjects::cl_GroundAnimalFlock* flock;
    yarvo::services::cl_Vector3 target;
    float time;
  };
  std::vector<st_FlockTarget> flockTargets;
  if (auto* flocks = world.GetOrvelObjectsExact(
          static_cast<int>(yarvo::orvelgameobjects::cl_GroundAnimalFlock::m_cs))) {
    for (auto* object : *flocks) {
      if (auto* flock = yarvo::DynamicCast<yarvo::orvelgameobjects::cl_GroundAnimalFlock>(object)) {
        flockTargets.push_back({flock, flock->GetTarget(), flock->GetTargetTime()});
        flock->SetTarget(yarvo::services::cl_Vector3(), 0.0f);
      }
    }
  }
  auto result = save();
  for (st_FlockTarget const& kept : flockTargets) kept.flock->SetTarget(kept.target, kept.time);
  for (st_Value const& v : values) {
    if (v.isInt)
      v.holder->SetValueInt(v.name, v.whole);
    else
      v.holder->SetValueFloat(v.name, v.value);
  }
  if (located)
    world.SetValueString("File Location", location.GetBuffer() ? location.GetBuffer() : "");
  for (auto const& property : distances) ground->AddProperty(*property);
  for (int i = 0; i < cl_OrvelWorld::kJumpPositionCount; ++i)
    *world.GetJumpPosition(i) = kept[static_cast<size_t>(i)];
  world.MemorizeTerrainCamera(camera, zoom, rotation);
  for (auto const& [source, area] : areas) source->SetLastArea(area);
  return result;
}

}  // namespace viewmask
