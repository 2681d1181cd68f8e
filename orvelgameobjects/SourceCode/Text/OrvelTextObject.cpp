#include "orvelgameobjects/OrvelTextObject.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_OrvelTextObject, playcore::i_TextObject, 0)

}  // namespace yarvo::orvelgameobjects
