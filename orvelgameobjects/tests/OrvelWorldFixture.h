// A world root in a game without a main loop: the framework's probe game at
// "\Application\Game" (settings, modules, scratch data and write roots), the library bound, and
// one cl_OrvelWorld made and initialised, not drawn. Helpers put game objects into the world.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ModuleFixture.h"
#include "kernel/Core.h"
#include "orvelgameobjects/OrvelGameObjectsLib.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "services/Log.h"

namespace worldtest {

using namespace yarvo;
using namespace yarvo::orvelgameobjects;

class OrvelWorldFixture : public moduletest::ModuleFixture {
 public:
  void SetUp() override;
  void TearDown() override;

  // True when the world's registry holds `object`.
  bool Registered(cl_OrvelObject* object);
  // Puts a game object into the world's object table and registry (entering the table may
  // register it already), with its identifier.
  template <class T>
  T* Enter(cl_SmartPointer<T> object, int id) {
    object->SetID(id);
    m_spWorld->AttachObject(*object);
    if (!Registered(object)) m_spWorld->Attach(object);
    m_Kept.push_back(object.Get());
    return object;
  }

  cl_SmartPointer<cl_OrvelWorld> m_spWorld;
  std::vector<cl_SmartPointer<cl_OrvelObject>> m_Kept;
};

}  // namespace worldtest
