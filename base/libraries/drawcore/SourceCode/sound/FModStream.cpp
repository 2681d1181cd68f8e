/*
 * Plays a sound from the stream handle in a shared cache entry, through a voice taken when needed.
 * Volume, pan, loop count and pause state are kept in the object, so they can be set before a
 * voice exists; OpenChannel then puts them on the voice. Update gives the voice back once a stream
 * that is not endless has stopped playing.
 */
#include "Voice.h"
#include "audio/Audio.h"
#include "drawcore/FModSoundEngine.h"

namespace yarvo::drawcore {

namespace audio = platform::audio;

YARVO_IMPLEMENT_CLASS(cl_FModStream, i_SoundStream, 0)

cl_FModStream::cl_FModStream(st_FModSoundData* data, kernel::cl_String const& channel)
    : m_pData(data), m_pChannel(cl_FModSoundEngine::GetInstance()->FindChannel(channel)) {
  // Counting this user keeps the purge from unloading the data while the stream exists.
  if (m_pData) ++m_pData->m_Users;
}

cl_FModStream::~cl_FModStream() {
  ReleaseChannel();
  if (m_pData) m_pData->ReleaseUser();
}

int cl_FModStream::StreamHandle() const {
  return m_pData && m_pData->m_Kind == st_FModSoundData::EN_STREAM ? m_pData->m_Handle : -1;
}

bool cl_FModStream::HoldsChannel() const { return HoldsVoice(m_FModChannel); }

void cl_FModStream::ReleaseChannel() { ReleaseVoice(m_FModChannel); }

void cl_FModStream::UpdateVolume() {
  if (!HoldsChannel()) return;
  float const channelVolume = m_pChannel ? m_pChannel->GetVolume() : 1.0f;
  // Example: a channel at 0.5 and a stream at 0.5 give 0.25, which ToLevelStep lowers to 63/255.
  audio::SetVolume(m_FModChannel, ToLevelStep(channelVolume * m_Volume));
}

void cl_FModStream::SetVolume(float volume) {
  m_Volume = volume;
  UpdateVolume();
}

void cl_FModStream::SetPan(float pan) {
  m_Pan = pan;
  if (HoldsChannel()) audio::SetPan(m_FModChannel, pan);
}

void cl_FModStream::SetFrequency(int frequency) {
  m_Frequency = frequency;
  if (HoldsChannel() && frequency != 0) audio::SetFrequency(m_FModChannel, frequency);
}

bool cl_FModStream::SetPaused(bool paused) {
  m_Paused = paused;
  return HoldsChannel() && audio::SetPaused(m_FModChannel, paused);
}

bool cl_FModStream::IsPlaying() { return HoldsChannel() && audio::IsPlaying(m_FModChannel); }

void cl_FModStream::Stop() {
  if (HoldsChannel()) ReleaseChannel();
}

int cl_FModStream::GetLength() {
  return m_pData ? static_cast<int>(audio::GetStreamLengthBytes(StreamHandle())) : 0;
}

int cl_FModStream::GetLengthMs() { return m_pData ? audio::GetStreamLengthMs(StreamHandle()) : 0; }

int cl_FModStream::GetTime() {
  return HoldsChannel() && m_pData ? audio::GetStreamTimeMs(StreamHandle()) : -1;
}

void cl_FModStream::SetTime(int milliseconds) {
  if (HoldsChannel() && m_pData) audio::SetStreamTimeMs(StreamHandle(), milliseconds);
}

int cl_FModStream::GetFrequency() {
  // 0 stands for a frequency not set yet; the voice's own rate is then read and kept.
  if (m_Frequency == 0 && HoldsChannel()) m_Frequency = audio::GetFrequency(m_FModChannel);
  return m_Frequency;
}

void cl_FModStream::GetFileName(kernel::cl_String& name) {
  name = m_pData ? m_pData->m_Name : kernel::cl_String();
}

bool cl_FModStream::OpenChannel() {
  if (!HoldsChannel()) {
    ReleaseChannel();
    // Opened paused, so that volume, pan and play count are in place before SetPaused below lets
    // anything be heard.
    m_FModChannel = audio::PlayStream(StreamHandle(), true);
    if (m_FModChannel == -1 || !audio::SetReserved(m_FModChannel, true)) {
      audio::GetLastError();
      return false;
    }
  }
  UpdateVolume();
  if (HoldsChannel()) audio::SetPan(m_FModChannel, m_Pan);
  // A play of the stream runs through the file loop-count times; 0 endlessly.
  audio::SetStreamPlayCount(StreamHandle(), m_LoopCount);
  SetPaused(m_Paused);
  return true;
}

bool cl_FModStream::Play(bool restart) {
  if (!OpenChannel()) return false;
  if (audio::IsPlaying(m_FModChannel) && !audio::GetPaused(m_FModChannel)) {
    return restart ? audio::SetPosition(m_FModChannel, 0) : true;
  }
  // OpenChannel has just applied the pause flag again, so a stream paused earlier is still silent
  // here and merely needs resuming.
  if (m_Paused) return SetPaused(false);
  // Opened paused, or the stream had ended: a fresh voice from where the stream stands.
  ReleaseChannel();
  if (!OpenChannel()) return false;
  return true;
}

void cl_FModStream::Update() {
  if (m_LoopCount != 0 && !IsPlaying()) ReleaseChannel();
}

}  // namespace yarvo::drawcore
