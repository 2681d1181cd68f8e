// The terrain decorator's record: the first byte chooses the class version the rest is read as (1
// without, 2 with the world's link). Any bytes must load whole or leave the decorator without
// elements (the element count is checked against the bytes left); what loaded is entered into the
// grid, searched round far and odd points, and saves bytes that load and save again unchanged.
// Then the bytes load as a serialise stream that may hold only decorators.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "GameFuzz.h"
#include "kernel/Core.h"
#include "kernel/Property.h"
#include "kernel/PropertyID.h"
#include "kernel/PropertyMap.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/TerrainDecorator.h"

using namespace yarvo::orvelgameobjects;

namespace {

void Exercise(cl_TerrainDecorator& decorator, cl_OrvelWorld* world) {
  if (world) decorator.InsertElements(world);
  yarvo::drawcore::i_Object3D* near[16] = {};
  float const odd[] = {0.0f,
                       4999.0f,
                       -1.0e30f,
                       3.0e38f,
                       std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::infinity()};
  for (float at : odd) {
    for (float radius : {1.0f, 1.0e6f, 1.0e30f}) {
      if (decorator.GetNearElements(world, {at, 0.0f, -at}, radius, near, 16) != 0)
        std::abort();  // nothing shown
    }
  }
  for (int i = 0; i < decorator.GetElementCount() && i < 64; ++i)
    (void)decorator.GetElement(i).m_Position;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  gamefuzz::StartLibraries();
  yarvo::kernel::cl_Core& core = *yarvo::kernel::cl_Core::GetInstance();
  static yarvo::cl_SmartPointer<cl_OrvelWorld> const world = new cl_OrvelWorld();
  int const firstID = core.GetNextUniqueID();

  unsigned const registered = cl_TerrainDecorator::m_cs.m_ClassVersion;
  cl_TerrainDecorator::m_cs.m_ClassVersion = 1 + data[0] % 2;
  yarvo::cl_SmartPointer<cl_TerrainDecorator> decorator = new cl_TerrainDecorator();
  bool const loaded = gamefuzz::LoadBareRecord(data + 1, size - 1, *decorator);
  cl_TerrainDecorator::m_cs.m_ClassVersion = registered;
  if (!loaded) {
    if (decorator->GetElementCount() != 0) std::abort();
  } else {
    Exercise(*decorator, world);
    std::vector<unsigned char> const saved = gamefuzz::SavedBareRecord(*decorator);
    yarvo::cl_SmartPointer<cl_TerrainDecorator> again = new cl_TerrainDecorator();
    if (!gamefuzz::LoadBareRecord(saved.data(), saved.size(), *again)) std::abort();
    if (gamefuzz::SavedBareRecord(*again) != saved) std::abort();
  }

  gamefuzz::LoadEachAndSave<cl_TerrainDecorator>(
      data + 1, size - 1, {{cl_TerrainDecorator::m_cs, 1 + data[0] % 2u}},
      {{&cl_TerrainDecorator::m_cs, false},
       {&yarvo::kernel::cl_PropertyMap::m_cs, false},
       {&yarvo::kernel::cl_PropertyID::m_cs, false},
       {&yarvo::kernel::cl_Property::m_cs, true}},
      [](cl_TerrainDecorator& loadedDecorator) { Exercise(loadedDecorator, nullptr); });
  gamefuzz::BreakNodeLoops(core, firstID);
  return 0;
}
