// The sound module "SoundCtrl": starts and ends the sound engine for the game, makes its channels
// with the user's volumes, keeps the 3D listener on the main camera every rendered frame, and
// answers how long a sound sample lasts, from the database table "Sound" or from the sample.
#pragma once

#include <map>
#include <string>

#include "kernel/Ascii.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "playcore/GameModule.h"
#include "services/Maths.h"

namespace yarvo::drawcore {
class i_Camera3D;
class i_SoundEngine;
}  // namespace yarvo::drawcore
namespace yarvo::services {
class cl_FileSystem;
}

namespace yarvo::playcore {

class cl_SoundGameModule : public cl_GameModule {
  YARVO_DECLARE_CLASS()

 public:
  // The list of speech sample lengths BuildSampleLengthFile writes into the write root.
  static constexpr char const* kSampleLengthFile = "samplelenght.txt";

  cl_SoundGameModule();
  ~cl_SoundGameModule() override;
  char const* NameOfClass() const override { return "cl_SoundGameModule"; }
  char const* NameOfBaseClass() const override { return "cl_GameModule"; }

  bool Init(i_Game* game) override;
  bool Exit() override;
  EventReturnType RenderFrame(float time, float elapsed) override;

  bool SetChannelVolume(char const* channel, float volume);
  void SetMasterVolume(float volume);
  // Milliseconds, or -1. Database answers are kept, misses included; sample answers only when
  // the sample loaded.
  int GetSampleLength(char const* name, bool fromDatabase);

  services::cl_Vector3 const& GetListenerTop() const { return m_vListenerTop; }
  services::cl_Vector3 const& GetListenerForward() const { return m_vListenerForward; }

 protected:
  bool BuildSampleLengthFile();
  bool BuildSampleLengthFileDir(char const* folder, services::cl_FileSystem* files,
                                kernel::cl_String* text);

 private:
  struct st_NoCase {
    bool operator()(std::string const& a, std::string const& b) const {
      return kernel::CompareNoCase(a, b) < 0;
    }
  };

  bool m_bInitialized = false;
  cl_SmartPointer<drawcore::i_Camera3D> m_spCamera;
  cl_SmartPointer<drawcore::i_SoundEngine> m_spSoundEngine;
  services::cl_Vector3 m_vListenerPos;
  services::cl_Vector3 m_vListenerForward;
  services::cl_Vector3 m_vListenerTop;
  int m_iNumChannels = 4;
  std::map<std::string, int, st_NoCase> m_mapDBSampleLength;
  std::map<std::string, int, st_NoCase> m_mapSampleLength;
};

}  // namespace yarvo::playcore
