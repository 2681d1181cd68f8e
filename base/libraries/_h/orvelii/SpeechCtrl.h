// The spoken lines and short sounds of the heads-up display: the game module "SpeechCtrl" plays
// the dialogue samples of cutscene and dialogue panels (by a running identifier, tied to the
// object that speaks), the voice messages of news panels (a queue that plays one after the other)
// and the characters' acknowledgements (one at a time). The samples belong to the sound engine at
// "\SoundSystem"; the module hands each back when it forgets it. Local to each peer; the game's
// initialisation attaches it by class name and owns it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "kernel/SmartPointer.h"
#include "playcore/GameModule.h"

namespace yarvo::drawcore {
class i_3DSample;
class i_Sample;
class i_SoundEngine;
}  // namespace yarvo::drawcore
namespace yarvo::playcore {
class cl_SimObject;
}

namespace yarvo::orvelii {

class cl_OrvelSpeechCtrl : public playcore::cl_GameModule {
  YARVO_DECLARE_CLASS()

 public:
  static constexpr char const* kModuleName = "SpeechCtrl";
  static constexpr char const* kChannel = "c3";
  // Identifiers run from 0 to this and start again at 0.
  static constexpr int kLastId = 10000;
  // Dialogue samples kept: adding one deletes the one this far below it.
  static constexpr int kKeptDialogs = 20;
  static constexpr float kMinDistance = 200.0f;
  static constexpr float kMaxDistance = 1000000000.0f;
  // The queued sound's share of its volume while a dialogue sample plays.
  static constexpr float kDuckedShare = 0.2f;

  // What GetSampleState answers.
  enum en_SampleState : int {
    EN_SAMPLE_WAITING = 0,
    EN_SAMPLE_PLAYING = 1,
    EN_SAMPLE_DONE = 2,  // unknown or finished
    EN_SAMPLE_FAILED = 3,
  };

  cl_OrvelSpeechCtrl();
  ~cl_OrvelSpeechCtrl() override;
  char const* NameOfClass() const override { return "cl_OrvelSpeechCtrl"; }
  char const* NameOfBaseClass() const override { return "cl_GameModule"; }

  bool Init(playcore::i_Game* game) override;
  bool Exit() override;
  // Finds the sound engine, then enables.
  bool Enable(int priority) override;
  bool Disable() override;
  // The speed check, the lowering of the queued sound and the queue; always not handled.
  playcore::EventReturnType RenderFrame(float time, float step) override;
  playcore::EventReturnType InputEvent(playcore::cl_InputEvent* event) override;
  // Commands with "Channel": 0, 1 and 3 consumed, 2 plays the acknowledgement; others pass.
  playcore::CommandReturnType ProcessCommand(playcore::cl_Command& command) override;

  // ---- the panels' operations
  // Appends a sound to the waiting queue; its identifier, or -1 for no name or a name that
  // would leave the sound folder.
  int QueueSound(char const* file, int unused = 0);
  // The queued sound playing now is stopped; a waiting one leaves the queue, the others keep
  // their order. False for an unknown identifier.
  bool RemoveQueuedSound(int id);
  int GetSampleState(int id) const;
  // Registers a dialogue line of the speaker; its identifier, or -1 without a speaker or a plain
  // file name.
  int AddDialogSample(playcore::cl_SimObject* speaker, char const* file);
  // Plays the line as a 3D sample at the speaker (voice) or a plain one, from its start or from
  // the offset in milliseconds.
  bool PlayNextDialogSample(int id, bool voice, bool fromStart, int offsetMs);
  bool IsSamplePlaying(int id, int unused = 0);
  void StopDialogSample(int id);
  void DeleteSample(int id);

  // ---- what a test looks at
  int GetNextDialogId() const { return m_NextDialogId; }
  void SetNextDialogId(int id) { m_NextDialogId = id; }
  int GetQueuedId() const { return m_QueuedId; }
  bool IsFastMode() const { return m_FastMode; }
  bool IsDucked() const { return m_Ducked; }
  std::vector<int> GetWaitingIds() const;
  drawcore::i_Sample* GetQueuedSample() const { return m_pQueuedSample; }
  drawcore::i_Sample* GetOneShotSample() const { return m_pOneShot; }
  // The sample of a dialogue identifier (voice samples first), or null.
  drawcore::i_Sample* GetDialogSample(int id) const;
  bool IsVoiceSample(int id) const { return m_Voices.count(id) != 0; }

 private:
  struct st_Waiting {
    int m_Id;
    float m_Volume;
    std::string m_File;
  };

  void PlayAcknowledgement(char const* file, float volume);
  void StopAllSpeech();
  void FreeSampleOf(drawcore::i_Sample*& sample);
  static int NextId(int id) { return id >= kLastId ? 0 : id + 1; }
  static int IdBelow(int id, int distance);

  bool m_Initialised = false;
  cl_SmartPointer<playcore::i_Game> m_spGame;
  cl_SmartPointer<drawcore::i_SoundEngine> m_spSoundEngine;
  bool m_FastMode = false;
  bool m_Ducked = false;
  bool m_StartFailed = false;
  drawcore::i_Sample* m_pOneShot = nullptr;  // the engine's
  int m_NextDialogId = 0;
  int m_CurrentDialogId = -1;
  std::map<int, drawcore::i_3DSample*> m_Voices;  // the engine's
  std::map<int, drawcore::i_Sample*> m_Effects;   // the engine's
  std::map<int, std::string> m_DialogFiles;
  std::map<int, int> m_DialogSpeakers;
  int m_NextQueueId = 0;
  drawcore::i_Sample* m_pQueuedSample = nullptr;  // the engine's
  int m_QueuedId = -1;
  float m_QueuedVolume = 1.0f;
  std::string m_QueuedFile;
  std::vector<st_Waiting> m_Waiting;
};

}  // namespace yarvo::orvelii
