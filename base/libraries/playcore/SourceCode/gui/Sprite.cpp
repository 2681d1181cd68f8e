// Sprites: plain pictures and coloured rectangles.
#include "playcore/Sprite.h"

#include "playcore/WinContainer.h"
#include "playcore/WindowManager.h"

namespace yarvo::playcore {

// A parentless sprite leaves through the window manager, if one exists; a sprite in a container
// leaves through that container.
YARVO_IMPLEMENT_CLASS(cl_Sprite, i_2DObject, 0)

cl_Sprite::cl_Sprite(int x, int y, int width, int height) : i_2DObject(x, y, width, height) {
  ForceCalculation();
}

cl_Sprite::~cl_Sprite() { Unregister(); }

void cl_Sprite::Unregister() {
  if (!IsRegistered()) return;
  if (cl_WinContainer* parent = GetParentWindow()) {
    // The link is cleared before the parent drops the sprite, so the parent pointer has to be
    // copied first.
    SetParentWindow(nullptr);
    parent->Unregister(*this);
  } else if (cl_WindowManager* manager = cl_WindowManager::PeekInstance()) {
    manager->Unregister(*this, true);
  }
}

}  // namespace yarvo::playcore
