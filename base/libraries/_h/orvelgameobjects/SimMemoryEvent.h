// One remembered deed: who did what to whom and where, how long it stays remembered and whether
// it can serve as evidence. Its creator fills it from the table "MemoryEvent"; every memory that
// knows the deed holds it by a counted reference, and the world's memory ages it.
#pragma once

#include <cstdint>

#include "kernel/Array.h"
#include "kernel/CoreNode.h"
#include "kernel/String.h"
#include "kernel/UnicodeString.h"

namespace yarvo::orvelgameobjects {

class cl_SimMemoryEvent : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  // Takes the next event ID.
  cl_SimMemoryEvent();
  char const* NameOfClass() const override { return "cl_SimMemoryEvent"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // Fills the event from row `type` of "MemoryEvent" and sets who, whom and when; false when it
  // was initialised already or the row is missing.
  virtual bool Init(int type, int actor, int victim, int victimDynasty, int time);
  // Forgets the owners and the initialisation; false unless initialised.
  virtual bool CleanUp();

  // Appends the ID of a sim or dynasty whose memory holds the event; 0 (no owner) is skipped.
  void AddOwner(int id);
  kernel::cl_Array<int> const& GetOwners() const { return m_Owners; }
  float GetEvidenceValue() const { return static_cast<float>(m_Weight); }
  bool IsInitialized() const { return m_Initialized; }

  // The global event counter: the next ID, and (when a game starts or loads) back to 0, giving
  // what it stood at.
  static int CreateMemoryEventID();
  static int ResetMemoryEventID();

  // The record: the core node's, then the fields below (see Load for the older layouts).
  bool Save(kernel::cl_SerializeStream& stream) override;
  // A damaged record fails whole and changes nothing.
  bool Load(kernel::cl_SerializeStream& stream) override;
  // Moves the counter past this event's ID, so that new events never reuse it.
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;

  // The deed's fields, read and set by the memories, the actions that create deeds, the court
  // and the sims' gossip.
  int32_t m_ID = 0;
  int32_t m_Type = 0;
  int32_t m_ImpactType = 0;
  int32_t m_Used = 0;  // non-zero: used up, no longer evidence, dropped
  kernel::cl_String m_Name;
  int32_t m_FavorModifier = 0;
  int32_t m_AlignmentModifier = 0;
  int32_t m_Alignment = -1;  // how grave the deed is
  int32_t m_MaxSteps = 0;
  int32_t m_Weight = 0;  // the evidence value
  int32_t m_CreationMinute = 0;
  float m_Lifetime = 0.0f;  // remaining rounds
  bool m_IsEvidence = false;
  kernel::cl_UnicodeString m_LocationName;
  int32_t m_ActorID = 0;
  int32_t m_VictimID = 0;
  int32_t m_CrimeSceneID = 0;
  int32_t m_LocationID = 0;
  int32_t m_VictimDynastyID = 0;

 protected:
  // Reads row `type` of "MemoryEvent"; false when the database or the row is missing.
  bool FillMembers(int type);

 private:
  bool m_Initialized = false;
  kernel::cl_Array<int> m_Owners;

  static int32_t ms_EventCounter;
};

}  // namespace yarvo::orvelgameobjects
