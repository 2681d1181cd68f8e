// What a sim, a dynasty or the world remembers of others' deeds: references to memory events,
// grouped by the deed's actor, each with where the knowledge came from and how good it is.
// A character system or dynasty owns its memory; the world owns one more that holds every
// event and ages them once a round. The world is observed, not held: it owns the memory.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "kernel/Array.h"
#include "kernel/CoreNode.h"
#include "kernel/SmartPointer.h"
#include "kernel/WeakPointer.h"
#include "orvelgameobjects/SimMemoryEvent.h"

namespace yarvo::orvelgameobjects {

class cl_Building;
class cl_OrvelObject;
class cl_OrvelWorld;
class cl_Settlement;
class cl_Sim;

// One memory's reference to an event.
struct st_MemoryEntry {
  cl_SmartPointer<cl_SimMemoryEvent> m_spEvent;
  int32_t m_SourceID = 0;  // the sim the knowledge came from
  int32_t m_Quality = 0;   // from "MemoryInfoQuality"
  // The row of "MemoryInfoQuality" that gave the quality; each hand the knowledge passes
  // through adds one.
  int32_t m_InfoType = 0;
};

class cl_SimMemory : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  // Actor ID -> entries; equal keys in insertion order.
  using t_Events = std::multimap<int32_t, st_MemoryEntry>;

  char const* NameOfClass() const override { return "cl_SimMemory"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // Loads the quality table of "MemoryInfoQuality" once a process.
  virtual void CreateMembers();
  // Frees the quality table (the library's end).
  static void CleanUpLookUps();

  // Remembers the event from `sourceID` with the quality of `infoType`. False for a null event,
  // an info type without a usable quality, or when what is known already is as good.
  bool AddMemoryEvent(cl_SimMemoryEvent* event, int sourceID, int infoType);
  // The entry of the event among the entries of `actorID` (0: among all); null when none or the
  // event has expired.
  st_MemoryEntry* GetEventById(int eventID, int actorID);
  // Append the entries of the actor, or of every event against the victim (evidence only on
  // request); true.
  bool GetMemoryEventsByActor(int actorID, std::vector<st_MemoryEntry*>& out, bool onlyEvidence);
  bool GetMemoryEventsByVictim(int victimID, std::vector<st_MemoryEntry*>& out, bool onlyEvidence);
  // Pieces of evidence against the actor that are not used up.
  virtual int CountUnusedEvidencesAgainst(int actorID);
  // Links into `list` one node ("DynastyID", "ActorID", "CrimeTotal") for every actor whose
  // unused evidence weighs more than 2; false without a list.
  bool AddCrimes(int dynastyID, kernel::cl_CoreNode* list);
  // A place of the crimes known here, drawn by their weights from the world's generator (places
  // of `settlement` alone when given); null without world or place.
  cl_OrvelObject* GetCrimeLocation(cl_Settlement* settlement);
  // Lets the event expire; false when no entry holds it or it has expired already.
  bool KillMemoryEvent(int eventID);
  // Forgets the first entry of the event; true.
  bool RemoveMemoryEvent(int eventID);
  // Forgets the actor's entries (evidence only on request); true.
  bool RemoveMemoryEventsByActor(int actorID, bool onlyEvidence);
  // Forgets every entry whose event has run out or is used up.
  void ClearFinishedEvents();
  virtual void ClearMemory();
  // The round's end, on the world's memory: every event ages a round; events that run out, are
  // used up or whose actor is no living sim leave this memory and every owner's.
  void NotifyRoundEnd();
  // The quality of an info type; 0 outside the table.
  int DetermineInfoQuality(int infoType);
  t_Events const& GetMemoryEventContainer() const { return m_Events; }

  // What an entry names, found through the world; null without world, entry or a match.
  cl_Sim* GetMemoryEventActor(st_MemoryEntry const* entry);
  cl_Sim* GetMemoryEventVictim(st_MemoryEntry const* entry);
  cl_Building* GetMemoryEventLocation(st_MemoryEntry const* entry);
  cl_Sim* GetMemoryEventSource(st_MemoryEntry const* entry);
  char const* GetMemoryEventTypeName(st_MemoryEntry const* entry);

  // The owner's object ID (nothing for null); the owner gives it again after a load, since the
  // record does not carry it.
  void SetOwner(cl_OrvelObject* owner);
  int GetOwnerID() const { return m_OwnerID; }
  void SetWorld(cl_OrvelWorld* world);
  cl_OrvelWorld* GetWorld() const;

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  // A damaged record fails whole and changes nothing.
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;

 private:
  // Removes the entry and gives the next one.
  t_Events::iterator Erase(t_Events::iterator it) { return m_Events.erase(it); }
  cl_OrvelObject* ObjectByID(int id) const;

  t_Events m_Events;
  cl_WeakPointer<cl_OrvelWorld> m_pWorld;
  int32_t m_OwnerID = 0;

  // While a record loads: its entries in stream order, which its links follow, the class version
  // it was written with and whether it linked the owner (version 1) instead of the world.
  std::vector<t_Events::iterator> m_Loaded;
  unsigned m_LoadVersion = 0;
  bool m_bLinksRead = false;

  // Row of "MemoryInfoQuality" -> its quality, -1 for a missing row; empty until loaded.
  static std::vector<int32_t> ms_Quality;
  static bool ms_QualityLoaded;
};

}  // namespace yarvo::orvelgameobjects
