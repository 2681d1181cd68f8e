#include "orvelgameobjects/OrvelTextObject.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_OrvelTextObject, playcore::i_TextObject, 0)

bool cl_OrvelTextObject::Save(kernel::cl_SerializeStream& stream) { return i_TextObject::Save(stream); }

bool cl_OrvelTextObject::Load(kernel::cl_SerializeStream& stream) { return i_TextObject::Load(stream); }

bool cl_OrvelTextObject::FormatTextLabel(playcore::cl_WinLabel&) { return true; }

}  // namespace yarvo::orvelgameobjects
