// The voice a sample or stream plays on: a sound holds it while the number is set and the
// layer reports it reserved; releasing stops and un-reserves whatever that voice holds now.
#pragma once

#include "audio/Audio.h"

namespace yarvo::drawcore {

inline bool HoldsVoice(int voice) { return voice != -1 && platform::audio::GetReserved(voice); }

inline void ReleaseVoice(int& voice) {
  if (voice == -1) return;
  int const index = voice & platform::audio::kVoiceIndexMask;
  platform::audio::Stop(index);
  platform::audio::SetReserved(index, false);
  voice = -1;
}

}  // namespace yarvo::drawcore
