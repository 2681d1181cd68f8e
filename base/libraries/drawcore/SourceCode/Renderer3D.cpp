/*
 * Creates the single renderer, by class name or from the first registered implementation, and
 * keeps it in a static pointer with one reference. Callers get that pointer without a reference of
 * their own, so it is good only until the renderer is replaced or destroyed.
 */
#include "drawcore/Renderer3D.h"

#include "drawcore/RenderLog.h"
#include "kernel/ClassRegistrar.h"

namespace yarvo::drawcore {

i_Renderer3D* i_Renderer3D::ms_pRenderer3D = nullptr;

i_Renderer3D* i_Renderer3D::CreateRenderer3D(char const* className) {
  i_Renderer3D* renderer = nullptr;
  cl_Root* made = nullptr;
  if (className) {
    made = cl_ClassRegistrar::CreateObject(className);
    renderer = ::yarvo::DynamicCast<i_Renderer3D>(made);
  }
  if (!renderer) {
    // No name, an unknown class or a class that is no renderer: the first implementation.
    if (className && !made) {
      RenderLog(EN_RENDER_WARNING, "CreateRenderer3D: no class \"%s\", using the first renderer",
                className);
    }
    if (made) {
      RenderLog(EN_RENDER_WARNING, "CreateRenderer3D: class \"%s\" is no renderer", className);
      // Deleted directly, since no reference has been taken on it yet.
      delete made;
    }
    st_ObjectCreateStruct* cs = cl_ClassRegistrar::FindInterfaceCreateStruct("i_Renderer3D");
    if (!cs || !cs->m_CreateFunc) {
      RenderLog(EN_RENDER_ERROR, "CreateRenderer3D: no renderer implementation is registered");
      return nullptr;
    }
    made = cs->m_CreateFunc();
    renderer = ::yarvo::DynamicCast<i_Renderer3D>(made);
    if (!renderer) {
      delete made;
      return nullptr;
    }
  }
  // Comes after every failure return, so a failed creation leaves the current renderer in place.
  DestroyRenderer3D();  // a second creation replaces the first
  renderer->AddRef();
  ms_pRenderer3D = renderer;
  return renderer;
}

i_Renderer3D* i_Renderer3D::GetInstance() { return ms_pRenderer3D; }

void i_Renderer3D::DestroyRenderer3D() {
  if (!ms_pRenderer3D) return;
  i_Renderer3D* renderer = ms_pRenderer3D;
  // Cleared before the release, so code that runs during destruction gets null from GetInstance
  // and not a dying object.
  ms_pRenderer3D = nullptr;
  renderer->Release();
}

}  // namespace yarvo::drawcore
