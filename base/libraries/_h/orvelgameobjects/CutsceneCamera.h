// The camera a cutscene shows its scene through. Its poses and blends come with the camera
// modes; the cutscene needs only whether it is the one shown.
#pragma once

#include "kernel/CoreNode.h"

namespace yarvo::orvelgameobjects {

class cl_CutsceneCamera : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_CutsceneCamera"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // Whether the camera is the one shown; not saved.
  bool IsActive() const { return m_bActive; }
  void SetActive(bool active) { m_bActive = active; }

 private:
  bool m_bActive = false;
};

}  // namespace yarvo::orvelgameobjects
