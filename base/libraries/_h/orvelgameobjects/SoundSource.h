// An ambient sound placed in the world: a sample or a sound variation at a position or attached
// to a model, playing only in the area (outdoors, or one building's interior) the camera shows,
// in the seasons and at the times of day its "SoundSources" row allows, looped or once every few
// game minutes. The outdoor ones lie beneath the terrain's node "SoundSources"; the world holds
// them. What it plays is presentation: nothing the simulation reads depends on it.
#pragma once

#include <cstdint>

#include "kernel/String.h"
#include "kernel/WeakPointer.h"
#include "orvelgameobjects/OrvelObject.h"

namespace yarvo::drawcore {
class i_3DSample;
class i_Object3D;
class i_SoundEngine;
}  // namespace yarvo::drawcore

namespace yarvo::orvelgameobjects {

class cl_SoundSource : public cl_OrvelObject {
  YARVO_DECLARE_CLASS()

 public:
  // The newest layout of the record: the class version.
  static constexpr unsigned kRecordVersion = 7;
  // The longest sample or channel name a record may carry.
  static constexpr int kMaxNameBytes = 1024;

  cl_SoundSource();
  ~cl_SoundSource() override;
  char const* NameOfClass() const override { return "cl_SoundSource"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelObject"; }

  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  // Sets the sample up again: at its model for an attached source, else from its names.
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;
  // Stops and hands back the sample and lets go of the model.
  bool CleanUp() override;
  // Sets the sample up on the first ping, then decides again whether it sounds.
  void Ping5Minutes() override;

  // Starts the sound (true at once while it plays); a variation plays once at "Pos".
  virtual bool Play(float volume, int flags);
  virtual void Stop();

  // Made by class name: the game object's own initialisation; the settings come on the first ping.
  using cl_OrvelObject::Init;
  // Attaches a sound to a model: the sample follows it and the source becomes the model's
  // child. An empty channel takes "c1". False (with a log line) without a sample name, without
  // a model or when the sound system gives no sample; in the last case the source is attached
  // all the same, so that peers with and without a sound device save it alike.
  bool Init(drawcore::i_Object3D* object, char const* sample, char const* channel, int interval);
  // The settings of the "SoundSources" row named by the property "dbid", once; the property
  // "Radius" replaces the radius, which is then widened by 2.5. False without the row or its
  // "filename", or with a file name outside the sample folder.
  bool InitByDB();
  // The settings of the row, then the sample from the sound system placed at "Pos", and the
  // area from the property "AreaID". The source counts as set up and takes its area with or
  // without a sample, so that peers with and without a sound device save it alike. False when
  // the sound system gives no sample.
  bool InitSample();
  // Decides whether the source sounds while the camera shows `area` (below 1 outdoors, else a
  // building's ID): its area, interval, season and time of day.
  void Update(int area);
  // Plays (looped or once) or stops; true.
  bool UpdateSound(bool play);
  void SetConsiderUpdate(bool consider) { m_bConsiderUpdate = consider; }
  // Names the row the source is made from again: the property "dbid".
  bool PrepareForExport(int row);

  kernel::cl_String const& GetSampleName() const { return m_SampleName; }
  kernel::cl_String const& GetChannelName() const { return m_ChannelName; }
  float GetRadius() const { return m_fRadius; }
  float GetVolume() const { return m_fVolume; }
  // Game minutes between plays; 0 loops.
  int GetInterval() const { return m_iInterval; }
  // Game minutes until an interval source plays again.
  int GetCountdown() const { return m_iCountdown; }
  int GetSeasonDependence() const { return m_iSeasonDependence; }
  int GetDaytimeDependence() const { return m_iDaytimeDependence; }
  // The building whose interior the sound belongs to; 0 outdoors.
  int GetArea() const { return m_iArea; }
  // The area of the last update: one player's camera, so peers differ here by design and a
  // comparison of two peers' saves masks it (SetLastArea puts it aside and back).
  int GetLastArea() const { return m_iLastArea; }
  void SetLastArea(int area) { m_iLastArea = area; }
  // A name without ".wav" or ".ogg" stands for a sound variation, played once at a time.
  bool IsVariation() const { return m_bVariation; }
  bool IsFromDatabase() const { return m_bFromDatabase; }
  bool IsInitialised() const { return m_bInitialised; }
  bool IsAttached() const { return m_bAttached; }
  bool IsPlaying() const { return m_bPlaying; }
  drawcore::i_3DSample* GetSample() const { return m_pSample; }

 private:
  // Stops the sample and gives it back to the sound system; the handle is cleared.
  void ReleaseSample();
  // Whether the season and the time of day let the source sound now.
  bool SeasonAllows() const;
  bool DaytimeAllows() const;

  kernel::cl_String m_SampleName;
  kernel::cl_String m_ChannelName = "c4";
  float m_fVolume = 1.0f;
  float m_fRadius = 150.0f;
  drawcore::i_3DSample* m_pSample =
      nullptr;  // the sound system owns it; given back in ReleaseSample
  int32_t m_iInterval = 0;
  int32_t m_iCountdown = 0;
  int32_t m_iLastArea = -1;
  bool m_bPlaying = false;
  bool m_bInitialised = false;
  int32_t m_iArea = 0;
  bool m_bVariation = false;
  bool m_bConsiderUpdate = true;
  bool m_bAttached = false;
  bool m_bFromDatabase = false;
  // The model holds the attached source as its child; a counted link back would keep both.
  cl_WeakPointer<drawcore::i_Object3D> m_wpObject;
  int32_t m_iDaytimeDependence = 1;
  int32_t m_iSeasonDependence = 1;
};

}  // namespace yarvo::orvelgameobjects
