/*
 * Builds the scene nodes behind particles and lights and registers the small effect classes with
 * the class system. A particle or light is usable only after Init, which makes the node that its
 * other methods hand out or work on. Season textures of trees are not loaded here: the name is
 * kept and written to the record of calls.
 */
#include "Effects.h"

#include "Data.h"
#include "drawcore/RenderLog.h"

namespace yarvo::platform::renderer {

using namespace drawcore;
using services::cl_Matrix3x4;
using services::cl_RGBA;
using services::cl_Vector3;

// Each line pairs with a YARVO_DECLARE_CLASS in the header and names the interface the class
// derives from; a new class needs both.
YARVO_IMPLEMENT_CLASS(cl_StandInParticle, i_Particle3D, 0)
YARVO_IMPLEMENT_CLASS(cl_StandInLight, i_Light, 0)
YARVO_IMPLEMENT_CLASS(cl_StandInWaterPlane, i_ProjectedWaterPlane, 0)
YARVO_IMPLEMENT_CLASS(cl_StandInShadowMap, i_ProjectedShadowMap, 0)
YARVO_IMPLEMENT_CLASS(cl_StandInStencilShadow, i_StencilShadow, 0)
YARVO_IMPLEMENT_CLASS(cl_StandInPostEffect, i_PostEffect, 0)
YARVO_IMPLEMENT_CLASS(cl_StandInTree, i_Tree3D, 0)
YARVO_IMPLEMENT_CLASS(cl_StandInScreenText, i_ScreenText, 0)
YARVO_IMPLEMENT_CLASS(cl_StandInTranslatedMaterial, i_TranslatedMaterial, 0)
YARVO_IMPLEMENT_CLASS(cl_StandInTranslator, i_MaterialTranslator, 0)
YARVO_IMPLEMENT_CLASS(cl_StandInMesh, i_Mesh3D, 0)
YARVO_IMPLEMENT_CLASS(cl_StandInCollider, i_Collider, 0)
YARVO_IMPLEMENT_CLASS(cl_StandInParticleSystem, i_ParticleSystem, 0)
YARVO_IMPLEMENT_CLASS(cl_StandInParticleFX, i_ParticleFX, 0)
YARVO_IMPLEMENT_CLASS(cl_StandInParticleCtlr, i_ParticleCtlr, 0)

void cl_StandInParticle::Init(char const* fileName, cl_Vector3 const& position) {
  // The name must not be null, since a std::string cannot be assigned from a null pointer.
  m_FileName = fileName;
  m_spNode = new cl_StandInObject();
  m_spNode->SetName(fileName);
  m_spNode->SetPosition(position);
}

// Takes child 0 each time because the list shrinks as children leave; an index counting up would
// skip some. The loop ends only if each Detach really removes the child.
void cl_StandInParticle::DetachAllObjects() {
  while (m_spNode->GetChildObjectCount() > 0) m_spNode->GetChildObject(0)->Detach();
}

// The vector is a position for type 0 and a direction for type 1. Other types ignore it, and null
// leaves the node as it was made.
void cl_StandInLight::Init(int type, cl_RGBA const& colour, cl_Vector3 const* vector) {
  m_Type = type;
  m_Diffuse = colour;
  // Type 3 puts the colour in both slots; the other types start with opaque black as ambient.
  m_Ambient = type == 3 ? colour : cl_RGBA(0, 0, 0, 1);
  m_spNode = new cl_StandInObject();
  if (vector && type == 0) m_spNode->SetPosition(*vector);
  if (vector && type == 1) {  // turn the node's +z along the direction
    float pitch, heading, roll;
    vector->GetEulerAngles(pitch, heading, roll);
    m_spNode->SetRotation({pitch, heading, roll});
  }
}

// Null is kept and recorded as an empty name. Repeated calls with one name are each recorded.
void cl_StandInTree::SetSeasonTexture(char const* fileName) {
  m_Texture = fileName ? fileName : "";
  RecordCall(testing::EN_CALL_SET_SEASON_TEXTURE, m_Texture);
}

}  // namespace yarvo::platform::renderer
