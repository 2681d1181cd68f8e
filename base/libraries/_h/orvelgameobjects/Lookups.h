// The game's name and ID look-ups: scripts, database rows and interface texts name impacts,
// items, resources, camera positions, building NPCs, states and skills by text, the simulation
// by number. Six read a column of a database table (names compared without regard to ASCII
// case), the skills are a fixed list. Each kind's look-up object lives for the process and
// reads its table on first use; FindRecordID finds the animation effects of an event.
#pragma once

#include "playcore/Lookup.h"

namespace yarvo::playcore::lookup {

// The ten character skills: constitution 1 to secret_knowledge 10. The record list holds the
// IDs in the order the skills are entered (2, 3, 1, 4, 5, ...).
class cl_SkillLookup : public cl_Lookup {
 protected:
  // The first two build all three tables through the third.
  bool InitName2IDMap() override;
  bool InitID2NameMap() override;
  bool InitIDVector() override;
};

// Each kind: Name2ID (-1 for no such name), ID2Name ("" for no such ID, null without the
// table), NumRecords (0 without the table), RecordIndex2ID (an index in [0, NumRecords)).
#define YARVO_GAME_LOOKUP(kind)  \
  namespace kind {               \
  int Name2ID(char const* name); \
  char const* ID2Name(int id);   \
  int NumRecords();              \
  int RecordIndex2ID(int index); \
  }

YARVO_GAME_LOOKUP(impact)         // "Impacts" by "name"
YARVO_GAME_LOOKUP(item)           // "Items" by "name"
YARVO_GAME_LOOKUP(orvelresource)  // "OrvelResource" by "name"
YARVO_GAME_LOOKUP(positions)      // "Positions" by "label"
YARVO_GAME_LOOKUP(building_npc)   // "BuildingNPC" by "name"
YARVO_GAME_LOOKUP(state)          // "State" by "name"
YARVO_GAME_LOOKUP(skill)          // the fixed skills

#undef YARVO_GAME_LOOKUP

// The record IDs of "AnimationEffects", ascending, whose "eventid" is the event and whose
// "context" is exactly the context; at most `capacity` of them into `ids`. Gives the number
// written, -1 for a null context. The table is read on first use.
int FindRecordID(int eventID, char const* context, int* ids, int capacity);

// Forgets what the look-ups read: the next query reads the database of that moment.
void ClearGameLookups();

}  // namespace yarvo::playcore::lookup
