// The world's rough travel time in game hours: a straight line over the ground at the mover's
// speed, with a cache of average times between pairs of buildings that savegames carry. Sims ask
// it when to leave for work, workshops how far their resources are. The world owns one and
// writes its record inside the world's own.
#pragma once

#include <cstdint>
#include <map>

#include "kernel/CoreNode.h"
#include "kernel/WeakPointer.h"
#include "services/Maths.h"

namespace yarvo::playcore {
class cl_SimObject;
}

namespace yarvo::orvelgameobjects {

class cl_Building;
class cl_MovingSimObject;
class cl_OrvelWorld;

// The times recorded between two buildings: their sum in hours and how many there were.
struct st_PathTime {
  float m_TotalTime = 0.0f;
  uint16_t m_Count = 0;
};

class cl_PathtimeCalculator : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  // Lower building ID -> higher building ID -> the times between them.
  using t_Cache = std::map<int32_t, std::map<int32_t, st_PathTime>>;

  // Leaving a building takes this many hours.
  static constexpr double kLeaveBuildingHours = 0.25;

  cl_PathtimeCalculator();
  ~cl_PathtimeCalculator() override;
  char const* NameOfClass() const override { return "cl_PathtimeCalculator"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // Binds the world (not counted: the world owns this) and empties the cache.
  void Init(cl_OrvelWorld* world);
  cl_OrvelWorld* GetWorld() const { return m_wpWorld.Get(); }

  // Hours over the ground (x and z; heights do not count) from `from` to the target at `speed`
  // distance units a game minute, speeds below 1 counted as 1. -1.0 without a target or for a
  // speed not above 0.
  static float EstimateTravelTime(float speed, services::cl_Vector3 const& from,
                                  playcore::cl_SimObject* target);
  // The average of the times cached between two buildings: 0.0 for one building with itself,
  // -1.0 when either is null or nothing is cached for the pair.
  float GetCachedTime(cl_Building const* a, cl_Building const* b) const;
  // The estimate for a mover in travel mode `mode` (1 walk, 2 hurry) at its speed on the
  // terrain: from its place outdoors; from inside an area, from the area (or the mover) plus the
  // quarter hour of leaving it, or the cached time between its building and the target plus that.
  float EstimateTravelTime(cl_MovingSimObject* mover, playcore::cl_SimObject* target, int mode);

  t_Cache const& GetCache() const { return m_Cache; }

  // The node's record, then the cache in key order. Loading reads the node's record only from
  // the world's version 7 on, then the cache; a damaged record leaves the cache empty.
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;

 private:
  cl_WeakPointer<cl_OrvelWorld> m_wpWorld;
  t_Cache m_Cache;
};

}  // namespace yarvo::orvelgameobjects
