// One player's view of a world, put aside while its save is taken: the jump positions, the
// remembered outdoor camera, the area each sound source last heard the camera in and the distances
// the outdoor scene is drawn to (from each peer's graphics settings, set only where it is shown)
// are each peer's own and differ between peers by design, so a comparison of two peers' saves
// masks them.
// (The followed object is not saved at all.)
#pragma once

#include <vector>

#include "drawcore/Scene3D.h"
#include "kernel/Property.h"
#include "orvelgameobjects/OrvelWorld.h"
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
  auto result = save();
  for (auto const& property : distances) ground->AddProperty(*property);
  for (int i = 0; i < cl_OrvelWorld::kJumpPositionCount; ++i) *world.GetJumpPosition(i) = kept[static_cast<size_t>(i)];
  world.MemorizeTerrainCamera(camera, zoom, rotation);
  for (auto const& [source, area] : areas) source->SetLastArea(area);
  return result;
}

}  // namespace viewmask
