// A light manager's record, in every class version the reader knows: the first byte chooses the
// version the record is read as, the rest is the record (the core node's part, then the light
// sets). Any bytes must end in a manager that read the whole record or one left as it was; what
// loaded answers every moment of every season with finite blends where the hours allow.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "kernel/SerializeStream.h"
#include "orvelgameobjects/LightManager.h"
#include "services/MemStream.h"

using yarvo::orvelgameobjects::cl_LightManager;
using yarvo::orvelgameobjects::en_Season;
using yarvo::orvelgameobjects::st_ResultLight;
using yarvo::orvelgameobjects::st_Season;

namespace {

bool SameSeasons(cl_LightManager const& a, cl_LightManager const& b) {
  for (int season = 0; season < cl_LightManager::kSeasonCount; ++season) {
    st_Season x, y;
    a.FillSeasonSetForLightDialog(season, x);
    b.FillSeasonSetForLightDialog(season, y);
    if (x.m_Sunrise != y.m_Sunrise || x.m_Sunset != y.m_Sunset) return false;
    for (int set = 0; set < st_Season::kSetCount; ++set)
      if (!(x.m_Sets[set] == y.m_Sets[set])) return false;
  }
  return a.GetRangeOfSight() == b.GetRangeOfSight();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  unsigned const kept = cl_LightManager::m_cs.m_ClassVersion;
  cl_LightManager::m_cs.m_ClassVersion = 1 + data[0] % 5;

  yarvo::cl_SmartPointer<cl_LightManager> lights = new cl_LightManager();
  yarvo::cl_SmartPointer<cl_LightManager> untouched = new cl_LightManager();
  yarvo::services::cl_MemStream source(data + 1, static_cast<int>(size - 1), false);
  yarvo::kernel::cl_SerializeStream in;
  in.SetStream(&source);
  bool const loaded = lights->Load(in);
  in.SetStream(nullptr);
  cl_LightManager::m_cs.m_ClassVersion = kept;

  if (!loaded) {
    if (!SameSeasons(*lights, *untouched)) std::abort();
    return 0;
  }
  for (int season = -1; season <= cl_LightManager::kSeasonCount; ++season) {
    for (int hour = 0; hour < 24; hour += 3) {
      for (float weather : {0.0f, 0.5f, 1.0f}) {
        st_ResultLight result;
        lights->GetLightSetForThisTime(static_cast<en_Season>(season), hour, 30, weather, result);
        if (result.m_FirstSky < 0 || result.m_FirstSky > 4 || result.m_SecondSky < 0 ||
            result.m_SecondSky > 4)
          std::abort();
      }
      (void)lights->GetSunFactor(static_cast<en_Season>(season), hour, 30);
    }
  }
  return 0;
}
