// An ambient sound placed in the world: a sample or a sound variation at a position, looped or
// played every few game minutes, in the seasons and at the times of day its "SoundSources" row
// allows. The outdoor ones lie beneath the terrain's node "SoundSources"; the world holds them.
// So far its settings, the row it reads them from and its record; playing comes with the sound
// engine's part of the game.
#pragma once

#include <cstdint>

#include "kernel/String.h"
#include "orvelgameobjects/OrvelObject.h"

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

  // The settings of the "SoundSources" row named by the property "dbid", once; the property
  // "Radius" replaces the radius, which is then widened by 2.5. False without the row or its
  // "filename".
  bool InitByDB();
  // Names the row the source is made from again: the property "dbid".
  bool PrepareForExport(int row);
  void SetConsiderUpdate(bool consider) { m_bConsiderUpdate = consider; }

  kernel::cl_String const& GetSampleName() const { return m_SampleName; }
  kernel::cl_String const& GetChannelName() const { return m_ChannelName; }
  float GetRadius() const { return m_fRadius; }
  // Game minutes between plays; 0 loops.
  int GetInterval() const { return m_iInterval; }
  int GetSeasonDependence() const { return m_iSeasonDependence; }
  int GetDaytimeDependence() const { return m_iDaytimeDependence; }
  // The building whose interior the sound belongs to; 0 outdoors.
  int GetArea() const { return m_iArea; }
  // A name without ".wav" or ".ogg" stands for a sound variation, played once at a time.
  bool IsVariation() const { return m_bVariation; }
  bool IsFromDatabase() const { return m_bFromDatabase; }

 private:
  kernel::cl_String m_SampleName;
  kernel::cl_String m_ChannelName = "c4";
  float m_fVolume = 1.0f;
  float m_fRadius = 150.0f;
  int32_t m_iInterval = 0;
  int32_t m_iLastArea = -1;
  bool m_bInitialised = false;
  int32_t m_iArea = 0;
  bool m_bVariation = false;
  bool m_bConsiderUpdate = true;
  bool m_bAttached = false;
  bool m_bFromDatabase = false;
  int32_t m_iDaytimeDependence = 1;
  int32_t m_iSeasonDependence = 1;
};

}  // namespace yarvo::orvelgameobjects
