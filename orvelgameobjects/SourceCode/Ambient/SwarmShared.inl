// The template bodies of SwarmShared.h.
#pragma once

#include <iterator>

#include "drawcore/Camera3D.h"
#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/VectorProperty.h"
#include "drawcore/World3D.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/GroundAnimalFlock.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelWorld.h"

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

// ---- st_SwarmLife

template <class T_Swarm>
template <class T_Animal>
void st_SwarmLife<T_Swarm>::Destroy(T_Swarm& swarm, std::vector<T_Animal>& animals) {
  if (swarm.m_bInitialised) {
    swarm.cl_OrvelObject::CleanUp();
    // Within the destructor the swarm's own clean-up, as a call there would make it.
    swarm.T_Swarm::CleanUpRenderData();
    swarm.m_bInitialised = false;
  }
  swarm.m_spCamera = nullptr;
  DetachModel(swarm.m_spMarker);
  swarm.m_spMarker = nullptr;
  animals.clear();
}

template <class T_Swarm>
void st_SwarmLife<T_Swarm>::CreateCallbacks(T_Swarm& swarm, kernel::cl_PropertyHolder::t_CallbackMap& map) {
  swarm.cl_OrvelObject::CreateCallbacks(map);
  T_Swarm::RegisterChangePropertyCallback(map, T_Swarm::ms_pPos, &T_Swarm::ChangePos);
}

template <class T_Swarm>
bool st_SwarmLife<T_Swarm>::Init(T_Swarm& swarm, playcore::cl_SimWorld* world,
                                 kernel::cl_PropertyHolder const* properties) {
  // The first target is the swarm's place itself, drawn anew after 6 s.
  constexpr float kFirstTargetTime = 6.0f;
  if (swarm.m_bInitialised) return false;
  if (!swarm.cl_OrvelObject::Init(world, nullptr)) return false;
  services::cl_Vector3 position;
  if (properties) drawcore::cl_VectorProperty::GetValueVector(*properties, "Pos", position);
  drawcore::cl_VectorProperty::SetValueVector(swarm, T_Swarm::ms_pPos, position);
  swarm.SetPosition(position);
  swarm.m_SwarmPos = position;
  swarm.m_Target = services::cl_Vector3();
  swarm.m_fTargetTime = kFirstTargetTime;
  swarm.m_bInitialised = true;
  return true;
}

template <class T_Swarm>
bool st_SwarmLife<T_Swarm>::CleanUp(T_Swarm& swarm) {
  if (!swarm.m_bInitialised) return false;
  swarm.cl_OrvelObject::CleanUp();
  swarm.CleanUpRenderData();
  swarm.m_bInitialised = false;
  return true;
}

template <class T_Swarm>
bool st_SwarmLife<T_Swarm>::PostLoadObjects(T_Swarm& swarm, kernel::cl_SerializeStream& stream) {
  if (!swarm.cl_OrvelObject::PostLoadObjects(stream)) return false;
  // The first layout kept the swarm's place only as the property.
  if (stream.GetClassVersion(T_Swarm::m_cs) == 0) {
    drawcore::cl_VectorProperty::GetValueVector(swarm, T_Swarm::ms_pPos, swarm.m_SwarmPos);
    swarm.SetPosition(swarm.m_SwarmPos);
  }
  return true;
}

template <class T_Swarm>
bool st_SwarmLife<T_Swarm>::SetPosition(T_Swarm& swarm, services::cl_Vector3 const& position) {
  if (swarm.m_spMarker) swarm.m_spMarker->SetPosition(position);
  return swarm.cl_OrvelObject::SetPosition(position);
}

template <class T_Swarm>
bool st_SwarmLife<T_Swarm>::ChangePos(T_Swarm& swarm, kernel::cl_Property const& property) {
  drawcore::cl_VectorProperty::GetValueVector(property, swarm.m_SwarmPos);
  if (swarm.m_spMarker) swarm.m_spMarker->SetPosition(swarm.m_SwarmPos);
  return false;
}

template <class T_Swarm>
services::cl_Vector3 st_SwarmLife<T_Swarm>::RandomPlace(T_Swarm const& swarm, int width, int height) {
  services::cl_Vector3 place;
  place.x = static_cast<float>(swarm.Rand() % width - width / 2);
  place.y = static_cast<float>(swarm.Rand() % height);
  place.z = static_cast<float>(swarm.Rand() % width - width / 2);
  return place;
}

template <class T_Swarm>
template <class T_Animal>
T_Animal st_SwarmLife<T_Swarm>::NewAnimal(T_Swarm& swarm, drawcore::i_World3D& world, int width, int height) {
  T_Animal animal;
  animal.m_Pos = RandomPlace(swarm, width, height);
  animal.m_Rot.y = static_cast<float>(swarm.Rand() % 360);
  int const models = static_cast<int>(std::size(T_Swarm::ms_Models));
  char const* const file = T_Swarm::ms_Models[models > 1 ? swarm.Rand() % models : 0];
  animal.m_spModel = LoadAnimalModel(world, file, T_Swarm::kModelScale, animal.m_Pos, animal.m_Rot);
  return animal;
}

template <class T_Swarm>
template <class T_Animal, class T_Make>
bool st_SwarmLife<T_Swarm>::InitRenderData(T_Swarm& swarm, std::vector<T_Animal>& animals, unsigned count,
                                           T_Make&& make) {
  if (swarm.IsRenderDataInit()) return true;
  swarm.cl_OrvelObject::InitRenderData();
  drawcore::i_World3D* world3D = cl_OrvelWorld::GetWorld3D(&swarm);
  drawcore::i_Scene3D* scene = cl_OrvelWorld::GetScene3D(&swarm);
  if (!world3D || !scene) return false;
  swarm.m_spScene = scene;
  swarm.m_spTerrain = scene->GetTerrain();
  animals.reserve(count);
  for (unsigned i = 0; i < count; ++i) animals.push_back(make(*world3D));
  if (playcore::cl_SimWorld::IsEditor()) {
    swarm.m_spMarker = MakeMarker(*world3D, *scene, swarm.m_SwarmPos, swarm.GetID());
    swarm.m_spModel = swarm.m_spMarker;
  }
  swarm.FakeInitRenderData();
  swarm.m_bInitialised = true;
  return true;
}

template <class T_Swarm>
template <class T_Animal>
bool st_SwarmLife<T_Swarm>::CleanUpRenderData(T_Swarm& swarm, std::vector<T_Animal>& animals) {
  swarm.playcore::cl_SimObject::CleanUpRenderData();
  for (T_Animal& animal : animals) DetachModel(animal.m_spModel);
  animals.clear();
  DetachModel(swarm.m_spMarker);
  swarm.m_spMarker = nullptr;
  swarm.m_spModel = nullptr;
  return true;
}

template <class T_Swarm>
template <class T_Animal, class T_Step, class T_DrawTarget>
bool st_SwarmLife<T_Swarm>::SetupRenderData(T_Swarm& swarm, std::vector<T_Animal>& animals, float time,
                                            float elapsed, bool eligible, T_Step&& step,
                                            T_DrawTarget&& drawTarget) {
  swarm.cl_OrvelObject::SetupRenderData(time, elapsed);
  swarm.m_SwarmPos = swarm.GetPosition();
  if (!cl_GroundAnimalFlock::ms_ShowAnimals) {
    HideAll(animals);
    return true;
  }
  if (!swarm.m_spCamera) swarm.m_spCamera = FindMainCamera();
  if (swarm.m_spCamera) {
    services::cl_Vector3 camera;
    swarm.m_spCamera->GetWorldPosition(camera);
    ShowAndStep(animals, swarm.m_spScene, camera, swarm.m_SwarmPos, T_Swarm::kShowDistance,
                T_Swarm::kHideDistance, eligible, step);
  } else if (!eligible) {
    HideAll(animals);
  }
  swarm.m_fTargetTime -= elapsed;
  if (swarm.m_fTargetTime < 0.0f) {
    swarm.m_Target = drawTarget();
    swarm.m_fTargetTime = NextTargetTime(swarm.Rand());
  }
  return true;
}

}  // namespace yarvo::orvelgameobjects::ambient
