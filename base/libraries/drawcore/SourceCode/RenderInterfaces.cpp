// The create structs of the render interfaces. No class here can be made: the renderer library
// registers the implementations under its own class names.
#include "drawcore/AnimatedObject3D.h"
#include "drawcore/Camera3D.h"
#include "drawcore/Collider.h"
#include "drawcore/Effect3D.h"
#include "drawcore/Layer2D.h"
#include "drawcore/Material3D.h"
#include "drawcore/MaterialTranslator.h"
#include "drawcore/Mesh3D.h"
#include "drawcore/Object2D.h"
#include "drawcore/Particle3D.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/ScreenText.h"
#include "drawcore/Terrain3D.h"
#include "drawcore/Texture.h"
#include "drawcore/Tree3D.h"
#include "drawcore/World3D.h"

namespace yarvo::drawcore {

// Each entry pairs a class with its parent. A parent from this list stands above the classes that
// name it: i_Object3D before i_Camera3D, i_Object2D before the two screen textures, i_Effect3D
// before i_Light, the shadows and the water plane. The parent decides what a class brings along:
// those under cl_CoreNode have a name, a number and children, those under cl_PropertyHolder only
// named values, and those directly under cl_RootRef neither. i_PostEffect is a node of its own and
// no i_Effect3D. The name matters as text too, since CreateRenderer3D looks up "i_Renderer3D" as a
// string.
YARVO_IMPLEMENT_INTERFACE(i_Renderer3D, kernel::cl_CoreNode, 0)
YARVO_IMPLEMENT_INTERFACE(i_World3D, kernel::cl_CoreNode, 0)
YARVO_IMPLEMENT_INTERFACE(i_Scene3D, kernel::cl_CoreNode, 0)
YARVO_IMPLEMENT_INTERFACE(i_Layer2D, kernel::cl_CoreNode, 0)
YARVO_IMPLEMENT_INTERFACE(i_Object3D, kernel::cl_CoreNode, 0)
YARVO_IMPLEMENT_INTERFACE(i_Camera3D, i_Object3D, 0)
YARVO_IMPLEMENT_INTERFACE(i_Terrain3D, cl_RootRef, 0)
YARVO_IMPLEMENT_INTERFACE(i_Texture, kernel::cl_CoreNode, 0)
YARVO_IMPLEMENT_INTERFACE(i_Material3D, cl_RootRef, 0)
YARVO_IMPLEMENT_INTERFACE(i_Mesh3D, cl_RootRef, 0)
YARVO_IMPLEMENT_INTERFACE(i_AnimatedObject3D, cl_RootRef, 0)
YARVO_IMPLEMENT_INTERFACE(i_Particle3D, cl_RootRef, 0)
YARVO_IMPLEMENT_INTERFACE(i_ParticleSystem, kernel::cl_CoreNode, 0)
YARVO_IMPLEMENT_INTERFACE(i_ParticleFX, kernel::cl_CoreNode, 0)
YARVO_IMPLEMENT_INTERFACE(i_ParticleCtlr, kernel::cl_CoreNode, 0)
YARVO_IMPLEMENT_INTERFACE(i_Tree3D, kernel::cl_CoreNode, 0)
YARVO_IMPLEMENT_INTERFACE(i_ScreenText, kernel::cl_CoreNode, 0)
YARVO_IMPLEMENT_INTERFACE(i_Object2D, kernel::cl_PropertyHolder, 0)
YARVO_IMPLEMENT_INTERFACE(i_ScreenTexture, i_Object2D, 0)
YARVO_IMPLEMENT_INTERFACE(i_ScreenElementTexture, i_Object2D, 0)
YARVO_IMPLEMENT_INTERFACE(i_Collider, cl_RootRef, 0)
YARVO_IMPLEMENT_INTERFACE(i_CollisionCallback, cl_Root, 0)
YARVO_IMPLEMENT_INTERFACE(i_TranslatedMaterial, cl_RootRef, 0)
YARVO_IMPLEMENT_INTERFACE(i_MaterialTranslator, cl_RootRef, 0)
YARVO_IMPLEMENT_INTERFACE(i_MaterialTranslatorCB, kernel::cl_PropertyHolder, 0)
YARVO_IMPLEMENT_INTERFACE(i_Effect3D, kernel::cl_CoreNode, 0)
YARVO_IMPLEMENT_INTERFACE(i_Light, i_Effect3D, 0)
YARVO_IMPLEMENT_INTERFACE(i_ProjectedShadowMap, i_Effect3D, 0)
YARVO_IMPLEMENT_INTERFACE(i_StencilShadow, i_Effect3D, 0)
YARVO_IMPLEMENT_INTERFACE(i_ProjectedWaterPlane, i_Effect3D, 0)
YARVO_IMPLEMENT_INTERFACE(i_PostEffect, kernel::cl_CoreNode, 0)

}  // namespace yarvo::drawcore
