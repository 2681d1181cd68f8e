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
  void SetUp() override {
    ModuleFixture::SetUp();
    ASSERT_TRUE(InitLib(*kernel::cl_Core::GetInstance()));
    m_spWorld = new cl_OrvelWorld();
    m_spWorld->SetRenderable(false);
    ASSERT_TRUE(m_spWorld->Init());
  }
  void TearDown() override {
    if (m_spWorld && m_spWorld->IsInitialized()) m_spWorld->Exit();
    m_Kept.clear();
    m_spWorld = nullptr;
    ModuleFixture::TearDown();
  }

  // True when the world's registry holds `object`.
  bool Registered(cl_OrvelObject* object) {
    auto* list = m_spWorld->GetOrvelObjectsExact(static_cast<int>(*object->GetCreateStruct()));
    return list && std::find(list->begin(), list->end(), object) != list->end();
  }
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
