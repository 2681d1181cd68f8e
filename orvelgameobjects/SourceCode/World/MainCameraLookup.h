// The main camera is looked up by its path, and a headless world has none: every character asks
// for it in every frame, and each miss walks the node tree. Nothing registers a camera while a
// world's update runs, so inside an update a miss stands until the update ends; outside one
// every lookup asks the tree again.
#pragma once

namespace yarvo::orvelgameobjects::main_camera {

// Marks the span of a world's update (nested spans count as one).
class cl_UpdateSpan {
 public:
  cl_UpdateSpan();
  ~cl_UpdateSpan();
  cl_UpdateSpan(cl_UpdateSpan const&) = delete;
  cl_UpdateSpan& operator=(cl_UpdateSpan const&) = delete;
};

// Remembers a lookup that found no camera, while an update runs.
void NoteMissing();

}  // namespace yarvo::orvelgameobjects::main_camera
