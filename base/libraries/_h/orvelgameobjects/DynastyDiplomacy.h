// The diplomacy record a dynasty keeps about one other dynasty (and itself): the state between
// them, the state it offers, the favour and the impacts that bound the state. The dynasty owns its
// records; the dynasty's savegame writes each through its Save.
#pragma once

#include <cstdint>

#include "orvelgameobjects/GLImpactHolder.h"

namespace yarvo::kernel {
class cl_SerializeStream;
}

namespace yarvo::orvelgameobjects {

class cl_Dynasty;

enum en_DiplomaticState : int32_t {
  DIP_FOE = 0,
  DIP_NEUTRAL = 1,
  DIP_NAP = 2,
  DIP_ALLIANCE = 3,
};

// The middle of the state's favour band: 20, 50, 67, 85; 50 outside the four states.
int en_DiplomaticState2Favor(en_DiplomaticState state);
// "@LHostility", "@LNAP", "@LAlliance"; "@LNeutral" for any other value.
char const* en_DiplomaticState2String(en_DiplomaticState state);

struct t_DiplomaticInfo {
  // The impacts that hold the state between a lowest and a highest value.
  static constexpr uint32_t kImpactMinState = 60;
  static constexpr uint32_t kImpactMaxState = 61;
  static constexpr int32_t kRecordVersion = 2;

  int32_t favor = 50;
  int32_t state = DIP_NEUTRAL;
  int32_t offer = DIP_NEUTRAL;

  i_GLImpactHolder const& GetImpacts() const { return impacts; }
  // Every entry of the impact `id` from `source`.
  void RemoveImpact(uint32_t id, int32_t source) { impacts.RemoveImpact(id, source); }
  // Whether an entry counts down in game minutes.
  bool HasTimedImpacts() const;

  // The record version, favour, state, offer and the impact holder.
  bool Save(kernel::cl_SerializeStream& stream);
  // A record of version 1 has no impact holder. False when the holder's record is damaged; the
  // record is then as it was.
  bool Load(kernel::cl_SerializeStream& stream);

 private:
  // Entries are added through the dynasty, which keeps the relations holding timed entries in its
  // list of those its minute counts down.
  friend class cl_Dynasty;
  i_GLImpactHolder impacts;
};

}  // namespace yarvo::orvelgameobjects
