// The template bodies of SwarmShared.h.
#pragma once

#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"

namespace yarvo::orvelgameobjects::ambient {

template <class T_Animal, class T_Step>
void ShowAndStep(std::vector<T_Animal>& animals, drawcore::i_Scene3D* scene, services::cl_Vector3 const& camera,
                 services::cl_Vector3 const& origin, float show, float hide, bool eligible, T_Step&& step) {
  for (T_Animal& animal : animals) {
    float const distance = (camera - (animal.m_Pos + origin)).Scalar();
    if (!animal.m_bVisible) {
      if (eligible && distance < show) {
        animal.m_bVisible = true;
        if (scene && animal.m_spModel) scene->AddObject(animal.m_spModel);
      }
    } else if (eligible && distance <= hide) {
      step(animal);
    } else {
      animal.m_bVisible = false;
      DetachModel(animal.m_spModel);
    }
  }
}

}  // namespace yarvo::orvelgameobjects::ambient
