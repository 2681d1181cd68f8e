// What the cutscene functions share with the camera binding's cutscene-camera functions.
#pragma once

#include "orvelgameobjects/ScriptFrame.h"

namespace yarvo::orvelgameobjects::script {

// An alias narrowed to a cutscene.
extern st_AliasRole const kCutscene;

// A camera angle in degrees brought into [0, 360): 370 gives 10, -10 gives 350, 360 and -360
// give 0.
float WrapCameraDegrees(float angle);

}  // namespace yarvo::orvelgameobjects::script
