// A weather's record as the terrain's savegame holds it (the name, the terrain's link, the values,
// the state and the active sound channels). Any bytes must end in a weather that read the whole
// record or one that failed with its fade and channels as they were; a loaded weather fades out
// and ends like any other.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Weather.h"
#include "services/MemStream.h"

using yarvo::orvelgameobjects::cl_Weather;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size > (1u << 16)) return 0;
  yarvo::cl_SmartPointer<cl_Weather> weather = new cl_Weather();
  yarvo::services::cl_MemStream source(data, static_cast<int>(size), false);
  yarvo::kernel::cl_SerializeStream in;
  in.SetStream(&source);
  bool const loaded = weather->Load(in);
  in.SetStream(nullptr);

  int active = 0;
  for (int channel = 0; channel < cl_Weather::kChannelCount; ++channel) {
    cl_Weather::st_SoundChannel const& loop = weather->GetChannel(channel);
    if (loop.m_pSample) std::abort();
    active += loop.m_bActive ? 1 : 0;
  }
  if (!loaded) {
    if (active != 0 || weather->GetLevel() != 0.0f ||
        weather->GetState() != cl_Weather::EN_STATE_STEADY)
      std::abort();
    return 0;
  }
  if (weather->GetState() < cl_Weather::EN_STATE_STEADY ||
      weather->GetState() > cl_Weather::EN_STATE_FINISHED) {
    std::abort();
  }
  if (!cl_Weather::IsValidName(weather->GetWeatherName().GetBuffer()) &&
      !weather->GetWeatherName().IsEmpty()) {
    std::abort();
  }
  // No sound system and the editor's flag: the loops keep what they read and no script runs.
  weather->ProcessUpdate(0.1f, true);
  weather->FadeOut(1.0f);
  weather->ProcessUpdate(2.0f, true);
  if (weather->GetState() != cl_Weather::EN_STATE_FINISHED || weather->GetLevel() != 0.0f)
    std::abort();
  return 0;
}
