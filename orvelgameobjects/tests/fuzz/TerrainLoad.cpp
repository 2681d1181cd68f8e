// The outdoor world as a savegame holds it: the terrain's record with its scene, light manager and
// weathers, in every class version the reader knows. The first byte chooses the version the
// terrain's record is read as when the stream names none, the rest is the stream. Any bytes must
// load or fail without crashing, hanging or allocating what the bytes cannot hold; what loads
// answers its weather values and saves again.
#include <cstddef>
#include <cstdint>

#include "../../../base/libraries/kernel/tests/fuzz/NodeLoops.h"
#include "GameFuzz.h"
#include "drawcore/Scene3D.h"
#include "kernel/Core.h"
#include "kernel/Property.h"
#include "kernel/PropertyID.h"
#include "kernel/PropertyMap.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/LightManager.h"
#include "orvelgameobjects/Terrain.h"
#include "orvelgameobjects/Weather.h"
#include "renderer/Renderer.h"
#include "services/MemStream.h"

using namespace yarvo::orvelgameobjects;
using yarvo::cl_SmartPointer;

namespace {

void Start() {
  static bool const started = [] {
    gamefuzz::StartLibraries();
    yarvo::platform::renderer::InitLib(*yarvo::kernel::cl_Core::GetInstance());
    return true;
  }();
  (void)started;
}

void Exercise(cl_Terrain& terrain) {
  for (int index = 0; index < cl_Weather::EN_VALUE_COUNT; ++index)
    (void)terrain.GetWeatherValue(index);
  (void)terrain.GetOutdoorLocator("Gate");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  Start();
  yarvo::kernel::cl_Core& core = *yarvo::kernel::cl_Core::GetInstance();
  int const firstID = core.GetNextUniqueID();
  // Streams without member tables read the terrain as the first byte's version; the scene, the
  // light manager, the weathers and what their core nodes carry may come with it.
  gamefuzz::LoadEachAndSave<cl_Terrain>(
      data + 1, size - 1, {{cl_Terrain::m_cs, data[0] % (cl_Terrain::kRecordVersion + 2u)}},
      {{&cl_Terrain::m_cs, false},
       {&yarvo::drawcore::i_Scene3D::m_cs, true},
       {&cl_LightManager::m_cs, false},
       {&cl_Weather::m_cs, false},
       {&yarvo::kernel::cl_PropertyMap::m_cs, false},
       {&yarvo::kernel::cl_PropertyID::m_cs, false},
       {&yarvo::kernel::cl_Property::m_cs, true}},
      Exercise);
  // Links between loaded nodes may close loops that counted references never free.
  gamefuzz::BreakNodeLoops(core, firstID);
  return 0;
}
