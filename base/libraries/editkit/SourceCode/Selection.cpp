#include "editkit/Selection.h"

#include "kernel/Core.h"
#include "playcore/Game.h"

namespace yarvo::editkit {

YARVO_IMPLEMENT_CLASS(cl_Selection, kernel::cl_CoreNode, 0)
YARVO_IMPLEMENT_CLASS(cl_SelectionChangedEvent, playcore::i_GameEvent, 0)

cl_Selection::cl_Selection() : kernel::cl_CoreNode("Selection") {}

bool cl_Selection::AddObject(kernel::cl_CoreNode& node) {
  AddLink(node);
  Announce();
  return true;
}

bool cl_Selection::RemoveObject(kernel::cl_CoreNode& node) {
  if (!IsLink(node)) return false;
  RemoveLink(node);
  // The links stay in the order of selection, without gaps.
  Resize();
  Announce();
  return true;
}

bool cl_Selection::RemoveAllObjects() {
  if (GetLinkCnt() == 0) return true;
  RemoveAllLinks();
  Announce();
  return true;
}

void cl_Selection::Announce() {
  auto* game = yarvo::DynamicCast<playcore::i_Game>(
      kernel::cl_Core::GetInstance()->FindNode("\\Application\\Game"));
  // The game's dispatcher owns the event from here.
  if (game) game->DispatchEvent(*new cl_SelectionChangedEvent());
}

}  // namespace yarvo::editkit
