// One player's view of a world, put aside while its save is taken: the jump positions, the
// remembered outdoor camera and the area each sound source last heard the camera in are each
// peer's own and differ between peers by design, so a comparison of two peers' saves masks them.
// (The followed object is not saved at all.)
#pragma once

#include <vector>

#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/SoundSource.h"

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
  auto result = save();
  for (int i = 0; i < cl_OrvelWorld::kJumpPositionCount; ++i) *world.GetJumpPosition(i) = kept[static_cast<size_t>(i)];
  world.MemorizeTerrainCamera(camera, zoom, rotation);
  for (auto const& [source, area] : areas) source->SetLastArea(area);
  return result;
}

}  // namespace viewmask
