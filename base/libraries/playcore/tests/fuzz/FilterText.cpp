// Filter texts come from the database, scripts and measures: any text must compile into a
// filter or fail, and running it over a small world must end with a result within its maximum.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kernel/CoreNode.h"
#include "kernel/SmartPointer.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/FilterManager.h"
#include "playcore/SimObject.h"
#include "playcore/SimWorld.h"

using namespace yarvo::playcore;
using yarvo::cl_SmartPointer;
using yarvo::kernel::cl_CoreNode;

namespace {

struct st_Scene {
  cl_SmartPointer<cl_SimWorld> m_spWorld = new cl_SimWorld();
  cl_SmartPointer<cl_FilterManager> m_spManager = new cl_FilterManager();
  cl_SmartPointer<cl_CoreNode> m_spSource = new cl_CoreNode("source");
  cl_SmartPointer<cl_AliasDataHolder> m_spHolder = new cl_AliasDataHolder();

  st_Scene() {
    m_spWorld->SetRenderable(false);
    m_spWorld->Init();
    cl_SmartPointer<cl_CoreNode> group = new cl_CoreNode("Group");
    m_spWorld->AddChild(*group);
    for (int i = 0; i < 4; ++i) {
      cl_SmartPointer<cl_SimObject> sim = new cl_SimObject();
      sim->SetName(i % 2 ? "Sim" : "Door");
      sim->SetPosition({static_cast<float>(i * 100), 0.0f, 0.0f});
      sim->SetValueInt("Level", i);
      sim->SetValueString("Title", i ? "Sir" : "Lord");
      (i < 2 ? *group : static_cast<cl_CoreNode&>(*m_spWorld)).AddChild(*sim);
      m_spSource->AddLink(*sim);
      if (i == 0) m_spHolder->AddAlias("Owner", sim, true);
    }
    m_spSource->AddLink(*group);
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("ORVELII_HEADLESS", "1", 1);
  setenv("ORVELII_LOG_STDERR", "none", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  static st_Scene scene;
  yarvo::kernel::cl_String const text(
      std::string(reinterpret_cast<char const*>(data), size).c_str());
  for (int max : {-1, 2}) {
    cl_SmartPointer<cl_CoreNode> result = new cl_CoreNode("result");
    bool const fromWorld = max > 0;
    int const found =
        scene.m_spManager->Find(scene.m_spWorld, fromWorld ? nullptr : scene.m_spSource.Get(), text,
                                result, scene.m_spHolder, max);
    if (found != result->GetLinkCnt() || found < 0 || (max > 0 && found > max)) std::abort();
  }
  // Each text would stay cached: start afresh, as a game that ends does.
  scene.m_spManager->Exit();
  return 0;
}
