// Forward declarations shared by the render interfaces.
#pragma once

namespace yarvo::drawcore {

// Declares the render types by name alone, so headers can pass pointers to them without including
// each other; calling a member needs the full definition.
class i_Renderer3D;
class i_World3D;
class i_Scene3D;
class i_Layer2D;
class i_Object3D;
class i_Camera3D;
class i_Terrain3D;
class i_Texture;
class i_Material3D;
class i_Mesh3D;
class i_AnimatedObject3D;
class i_Particle3D;
class i_Tree3D;
class i_ScreenText;
class i_Object2D;
class i_ScreenTexture;
class i_ScreenElementTexture;
class i_Effect3D;
class i_Light;
class i_PostEffect;

}  // namespace yarvo::drawcore
