// The world-root fixture's set-up and helpers, compiled once for every test program that uses it.
#include "OrvelWorldFixture.h"

namespace worldtest {

void OrvelWorldFixture::SetUp() {
  ModuleFixture::SetUp();
  ASSERT_TRUE(InitLib(*kernel::cl_Core::GetInstance()));
  m_spWorld = new cl_OrvelWorld();
  m_spWorld->SetRenderable(false);
  ASSERT_TRUE(m_spWorld->Init());
}

void OrvelWorldFixture::TearDown() {
  if (m_spWorld && m_spWorld->IsInitialized()) m_spWorld->Exit();
  m_Kept.clear();
  m_spWorld = nullptr;
  ModuleFixture::TearDown();
}

bool OrvelWorldFixture::Registered(cl_OrvelObject* object) {
  auto* list = m_spWorld->GetOrvelObjectsExact(static_cast<int>(*object->GetCreateStruct()));
  return list && std::find(list->begin(), list->end(), object) != list->end();
}

}  // namespace worldtest
