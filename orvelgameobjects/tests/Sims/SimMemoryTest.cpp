// Remembered deeds: adding and replacing knowledge, ageing on the world's round end (expiry in
// every owner's memory), evidence and crimes, the weighted crime scene, and the records of the
// event and the memory in their older layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RecordStream.h"
#include "SimsFixture.h"
#include "WorldSavegame.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/SimMemory.h"
#include "orvelgameobjects/SimMemoryEvent.h"
#include "orvelgameobjects/WorldPrepare.h"
#include "services/MemStream.h"

namespace simfixture {
namespace {

// Rows of the sample data's "MemoryEvent": weight, lifetime, evidence.
constexpr int kTheft = 1;    // 1, 3.0, evidence
constexpr int kAssault = 2;  // 2, 5.0, evidence
constexpr int kGift = 3;     // 0, 2.0, no evidence
constexpr int kMurder = 4;   // 3, 10.0, evidence
constexpr int kSlander = 5;  // 1, 2.0, no evidence
// Rows of "MemoryInfoQuality": 0 seen (100), 1 told (75), 2 (50), 3 (25), 4 worthless (0).
constexpr int kSeen = 0;
constexpr int kTold = 1;
constexpr int kHeardOf = 2;
constexpr int kRumour = 3;
// The row exists in the table but its quality is 0, so AddMemoryEvent refuses it just as it
// refuses a number outside the table.
constexpr int kWorthless = 4;

// An event that writes the record of an older class version, as builds of that version did.
class cl_OldMemoryEvent : public cl_SimMemoryEvent {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_OldMemoryEvent"; }
  char const* NameOfBaseClass() const override { return "cl_SimMemoryEvent"; }

  // Writes the record by hand in the layout that ms_Version selects. Field order and widths are
  // the format, so a change here must match what the loader expects for that version. The steps
  // are: a node alone in version 0, a narrow name from 2, the creation minute from 3, the used-up
  // mark as a number from 4 and the crime scene from 5.
  bool Save(kernel::cl_SerializeStream& stream) override {
    // Goes straight to cl_CoreNode and passes over cl_SimMemoryEvent::Save; otherwise the base
    // class would add its own fields ahead of the ones written here.
    if (!cl_CoreNode::Save(stream)) return false;
    unsigned const v = ms_Version;
    if (v == 0) return true;
    // The values are distinct enough to show a shifted read: 77, kAssault and 9 must come back as
    // m_ID, m_Type and m_ImpactType, 4.5 as m_Lifetime and the closing true as m_IsEvidence.
    stream << int32_t{77} << int32_t{kAssault} << int32_t{9} << int32_t{-20} << int32_t{-10}
           << int32_t{80} << int32_t{3} << int32_t{2} << 4.5f << true;
    if (v < 4) {
      // Written as true on purpose: versions 1 and 3 must still load with m_Used 0, which shows
      // that the old flag is read past and not taken for the used-up mark.
      stream << true;  // the flag that stood where the used-up mark is now
    } else {
      stream << int32_t{1};
    }
    stream << int32_t{31} << int32_t{32};
    // Crime scene, written from version 5 on. Records of versions 1 to 4 go from the victim
    // straight to the victim's dynasty, and the event loads with scene 0.
    if (v > 4) stream << int32_t{33};
    stream << int32_t{34} << int32_t{35};
    if (v < 2) {
      // Version 1 stored the name as a wide string, later versions as a narrow one. The text is
      // the same, so the test can expect "Assault" whichever branch wrote it.
      stream << kernel::cl_UnicodeString("Assault");
    } else {
      stream << kernel::cl_String("Assault");
    }
    stream << kernel::cl_UnicodeString("@Lmarket");
    // Creation minute. A version 1 record ends before it, and the event then loads with minute 0.
    if (v >= 3) stream << int32_t{1440};
    return true;
  }

  // Shared by all instances and changed by the tests before they save; TearDown puts it back to 6
  // so that one test's choice does not reach the next.
  static inline unsigned ms_Version = 6;
};
YARVO_IMPLEMENT_CLASS(cl_OldMemoryEvent, cl_SimMemoryEvent, 0)

// A savegame of `root` alone, uncompressed, so that its fields can be found and changed.
recordtest::t_Bytes PlainSavegame(kernel::cl_Serializeable& root) {
  kernel::cl_SerializeStream out;
  // Taking the compress bit out leaves the other savegame flags as they are. With compressed data
  // a byte search for a known value would not find it.
  out.SetSerializeFlags(kernel::EN_SERIALIZE_SAVEGAME & ~kernel::EN_SERIALIZE_COMPRESS);
  out.AddSerializeable(root);
  services::cl_MemStream memory;
  // A failed save gives an empty vector, which the caller sees when it tries to load or search it.
  if (!out.Save(memory)) return {};
  // The bytes are copied out because the stream is local and ends with this function.
  return recordtest::t_Bytes(memory.GetData(), memory.GetData() + memory.GetSize());
}

// Puts a little-endian value at `at`.
void Put(recordtest::t_Bytes::iterator at, uint32_t value) {
  // Byte i takes bits 8*i to 8*i+7, so 1000 (0x3E8) is stored as E8 03 00 00 whatever the byte
  // order of the machine. Four bytes must be left from the given position on.
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Fixture for the memory tests: a world from SimFixture with the two memory tables loaded, an
// event counter that starts afresh, and helpers that build events and memories and flatten them
// into plain vectors for comparison.
class SimMemoryTest : public SimFixture {
 protected:
  void SetUp() override {
    SimFixture::SetUp();
    Open(CharacterTablesSql(objtest::ReadData("db/MemoryEvent.sql") + "\n" +
                            objtest::ReadData("db/MemoryInfoQuality.sql")));
    // Called before and after each test, since the look-ups belong to the class and not to one
    // memory object, and would otherwise outlive the database they came from.
    cl_SimMemory::CleanUpLookUps();
    // The counter is static too. Without the reset, the IDs 1 and 2 expected of the first two
    // events would depend on which tests ran earlier.
    cl_SimMemoryEvent::ResetMemoryEventID();
  }
  void TearDown() override {
    cl_OldMemoryEvent::ms_Version = 6;
    cl_SimMemory::CleanUpLookUps();
    SimFixture::TearDown();
  }

  // Makes an initialised event with no victim dynasty (-1) and creation minute 0. Each call uses
  // up one number of the event counter, so the order of calls decides the IDs.
  static cl_SmartPointer<cl_SimMemoryEvent> Event(int type, int actor, int victim = -1) {
    cl_SmartPointer<cl_SimMemoryEvent> event = new cl_SimMemoryEvent();
    // An EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(event->Init(type, actor, victim, -1, 0));
    return event;
  }
  // Makes a memory bound to the fixture's world. Left without an owner it behaves like the world's
  // own memory: events added to it note no owner.
  cl_SmartPointer<cl_SimMemory> Memory(cl_OrvelObject* owner = nullptr) {
    cl_SmartPointer<cl_SimMemory> memory = new cl_SimMemory();
    memory->SetWorld(m_spWorld);
    memory->SetOwner(owner);
    return memory;
  }
  // The world's own memory, made by a new game's start.
  cl_SimMemory* StartGame() {
    auto const preparer = cl_WorldPrepare::m_cs.m_CreateFunc;
    // The world preparer is taken away so that GameStart runs without creating one. The pointer is
    // static, so it must be put back; the EXPECT in between does not leave the function, and the
    // restoring line is reached even when the start fails.
    cl_WorldPrepare::m_cs.m_CreateFunc = nullptr;
    EXPECT_TRUE(m_spWorld->GameStart());
    cl_WorldPrepare::m_cs.m_CreateFunc = preparer;
    EXPECT_NE(m_spWorld->GetMemory(), nullptr);
    return m_spWorld->GetMemory();
  }
  // Lists the IDs in container order: ascending by actor, and in order of adding among entries of
  // one actor. Each entry must hold an event, as the pointer is followed unchecked.
  static std::vector<int> EventIDs(cl_SimMemory& memory) {
    std::vector<int> out;
    for (auto const& [actor, entry] : memory.GetMemoryEventContainer())
      out.push_back(entry.m_spEvent->m_ID);
    return out;
  }
  static std::vector<int> Owners(cl_SimMemoryEvent const& event) {
    return std::vector<int>(event.GetOwners().begin(), event.GetOwners().end());
  }
};

TEST_F(SimMemoryTest, AnEventIsFilledFromItsRowAndNumberedByTheCounter) {
  cl_SmartPointer<cl_SimMemoryEvent> first = new cl_SimMemoryEvent();
  cl_SmartPointer<cl_SimMemoryEvent> second = new cl_SimMemoryEvent();
  // The number is taken in the constructor, before Init, so even an event that is never filled
  // uses one up.
  EXPECT_EQ(first->m_ID, 1);
  EXPECT_EQ(second->m_ID, 2);
  // A failed Init leaves the event uninitialised, so the later call with a valid row can still
  // succeed. After that success a further Init is refused and the values of the first remain,
  // which the checks of type and name below confirm.
  EXPECT_FALSE(first->Init(99, 5, 6, 7, 100)) << "no such row";
  EXPECT_FALSE(first->IsInitialized());
  ASSERT_TRUE(first->Init(kAssault, 5, 6, 7, 100));
  EXPECT_FALSE(first->Init(kTheft, 5, 6, 7, 100)) << "initialised once";
  EXPECT_EQ(first->m_Type, kAssault);
  EXPECT_STREQ(first->m_Name.GetBuffer(), "Assault");
  EXPECT_EQ(first->m_FavorModifier, -20);
  EXPECT_EQ(first->m_Alignment, 80);
  EXPECT_FLOAT_EQ(first->GetEvidenceValue(), 2.0f);
  EXPECT_FLOAT_EQ(first->m_Lifetime, 5.0f);
  EXPECT_TRUE(first->m_IsEvidence);
  EXPECT_EQ(first->m_ActorID, 5);
  EXPECT_EQ(first->m_VictimID, 6);
  EXPECT_EQ(first->m_VictimDynastyID, 7);
  EXPECT_EQ(first->m_CreationMinute, 100);
  // Owner 0 is ignored, while the same owner added twice is listed twice: the event itself does
  // not filter duplicates.
  first->AddOwner(0);
  first->AddOwner(12);
  first->AddOwner(12);
  EXPECT_EQ(Owners(*first), (std::vector<int>{12, 12}));
  // The first clean-up empties the owner list and reports true; a second one finds the work done
  // and reports false.
  EXPECT_TRUE(first->CleanUp());
  EXPECT_TRUE(first->GetOwners().IsEmpty());
  EXPECT_FALSE(first->CleanUp());
  // The reset returns the last number handed out, here 2 for the second event, and the next number
  // is 1 again.
  EXPECT_EQ(cl_SimMemoryEvent::ResetMemoryEventID(), 2);
  EXPECT_EQ(cl_SimMemoryEvent::CreateMemoryEventID(), 1);
}

TEST_F(SimMemoryTest, TheSameEventIsKnownOnceAndBetterKnowledgeReplacesTheWorse) {
  cl_Sim* owner = NewSim();
  cl_SmartPointer<cl_SimMemory> memory = Memory(owner);
  cl_SmartPointer<cl_SimMemoryEvent> theft = Event(kTheft, 40);
  EXPECT_FALSE(memory->AddMemoryEvent(nullptr, 7, kSeen));
  EXPECT_FALSE(memory->AddMemoryEvent(theft, 7, kWorthless)) << "quality 0 is no knowledge";
  EXPECT_FALSE(memory->AddMemoryEvent(theft, 7, 9)) << "outside the table";
  EXPECT_FALSE(memory->AddMemoryEvent(theft, 7, -1));
  // Quality 50 is stored first. The attempts after it compare by quality, not by row number: 50
  // again and 25 are refused, and 75 replaces the entry together with its source and type.
  ASSERT_TRUE(memory->AddMemoryEvent(theft, 7, kHeardOf));
  EXPECT_FALSE(memory->AddMemoryEvent(theft, 8, kHeardOf)) << "the same knowledge again";
  EXPECT_FALSE(memory->AddMemoryEvent(theft, 8, kRumour)) << "worse knowledge";
  ASSERT_TRUE(memory->AddMemoryEvent(theft, 9, kTold));
  ASSERT_EQ(memory->GetMemoryEventContainer().size(), 1u);
  // The reference is taken after the last change to the container, so it shows the entry that
  // replaced the first one.
  st_MemoryEntry const& entry = memory->GetMemoryEventContainer().begin()->second;
  EXPECT_EQ(memory->GetMemoryEventContainer().begin()->first, 40) << "kept under the actor";
  EXPECT_EQ(entry.m_SourceID, 9);
  EXPECT_EQ(entry.m_Quality, 75);
  EXPECT_EQ(entry.m_InfoType, kTold);
  // Two calls to AddMemoryEvent succeeded, yet the owner stands in the list once: replacing
  // knowledge does not note the owner again.
  EXPECT_EQ(Owners(*theft), std::vector<int>{owner->GetID()})
      << "the owner is noted when the event is first added";
  EXPECT_EQ(memory->GetMemoryEventSource(&entry), nullptr) << "no sim 9";
  EXPECT_STREQ(memory->GetMemoryEventTypeName(&entry), "Theft");
}

TEST_F(SimMemoryTest, EntriesOfOneActorKeepTheirOrderAndAreFoundByActorVictimAndID) {
  cl_SmartPointer<cl_SimMemory> memory = Memory();
  cl_SmartPointer<cl_SimMemoryEvent> events[] = {Event(kGift, 20, 3), Event(kTheft, 10, 3),
                                                 Event(kSlander, 20, 4), Event(kAssault, 20, 3)};
  for (auto const& event : events) ASSERT_TRUE(memory->AddMemoryEvent(event, 1, kSeen));
  // Actor 10 comes first although its event was added second; the three events of actor 20 follow
  // in the order they were added.
  EXPECT_EQ(EventIDs(*memory),
            (std::vector<int>{events[1]->m_ID, events[0]->m_ID, events[2]->m_ID, events[3]->m_ID}));

  std::vector<st_MemoryEntry*> found;
  memory->GetMemoryEventsByActor(20, found, false);
  EXPECT_EQ(found.size(), 3u);
  found.clear();
  // With true only evidence is returned. Of actor 20's gift, slander and assault, the assault
  // alone is left.
  memory->GetMemoryEventsByActor(20, found, true);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->m_spEvent, events[3]);
  found.clear();
  memory->GetMemoryEventsByVictim(3, found, false);
  ASSERT_EQ(found.size(), 3u);
  // The theft has actor 10 and so precedes the gift and the assault of actor 20. The slander has
  // victim 4 and is not in the result.
  EXPECT_EQ(found[0]->m_spEvent, events[1]) << "in map order";
  found.clear();
  memory->GetMemoryEventsByVictim(3, found, true);
  EXPECT_EQ(found.size(), 2u);

  // Actor 0 searches the whole memory; any other actor limits the search to that actor's entries,
  // as the next two checks show.
  EXPECT_NE(memory->GetEventById(events[2]->m_ID, 0), nullptr);
  EXPECT_NE(memory->GetEventById(events[2]->m_ID, 20), nullptr);
  EXPECT_EQ(memory->GetEventById(events[2]->m_ID, 10), nullptr) << "not among that actor's entries";
  EXPECT_EQ(memory->CountUnusedEvidencesAgainst(20), 1);
  // The mark lives on the event, not on the entry, so a change made through the test's own pointer
  // is seen by the memory at once.
  events[3]->m_Used = 1;
  EXPECT_EQ(memory->CountUnusedEvidencesAgainst(20), 0);
}

TEST_F(SimMemoryTest, AKilledEventIsGoneAndRemovalsTakeWhatTheyName) {
  cl_SmartPointer<cl_SimMemory> memory = Memory();
  cl_SmartPointer<cl_SimMemoryEvent> theft = Event(kTheft, 10);
  cl_SmartPointer<cl_SimMemoryEvent> gift = Event(kGift, 10);
  cl_SmartPointer<cl_SimMemoryEvent> slander = Event(kSlander, 10);
  cl_SmartPointer<cl_SimMemoryEvent> murder = Event(kMurder, 10);
  cl_SmartPointer<cl_SimMemoryEvent> other = Event(kTheft, 11);
  for (auto const& event : {theft, gift, slander, murder, other})
    ASSERT_TRUE(memory->AddMemoryEvent(event, 1, kSeen));

  EXPECT_FALSE(memory->KillMemoryEvent(999));
  // Killing sets the lifetime to 0 and keeps the entry. From then on the look-up by ID passes over
  // it, and a second kill finds nothing to do.
  EXPECT_TRUE(memory->KillMemoryEvent(theft->m_ID));
  EXPECT_EQ(theft->m_Lifetime, 0.0f);
  EXPECT_EQ(memory->GetEventById(theft->m_ID, 0), nullptr);
  EXPECT_FALSE(memory->KillMemoryEvent(theft->m_ID)) << "expired already";
  EXPECT_EQ(memory->GetMemoryEventContainer().size(), 5u)
      << "a killed event stays until finished ones are cleared";

  // The actor's evidence goes; what is no evidence stays, and other actors are untouched.
  EXPECT_TRUE(memory->RemoveMemoryEventsByActor(10, true));
  // The theft goes along with the murder although it was killed before: the removal looks at the
  // evidence flag, not at the lifetime.
  EXPECT_EQ(EventIDs(*memory), (std::vector<int>{gift->m_ID, slander->m_ID, other->m_ID}));
  EXPECT_TRUE(memory->RemoveMemoryEvent(slander->m_ID));
  EXPECT_TRUE(memory->RemoveMemoryEvent(slander->m_ID)) << "true also when none";
  EXPECT_EQ(EventIDs(*memory), (std::vector<int>{gift->m_ID, other->m_ID}));
  EXPECT_TRUE(memory->RemoveMemoryEventsByActor(10, false));
  EXPECT_EQ(EventIDs(*memory), std::vector<int>{other->m_ID});
  // A used-up event counts as finished even with lifetime left, so the clearing takes it.
  other->m_Used = 1;
  memory->ClearFinishedEvents();
  EXPECT_TRUE(memory->GetMemoryEventContainer().empty());
}

TEST_F(SimMemoryTest, ALifetimeOfThreeSurvivesTwoRoundEndsOfTheWorldAndGoesAtTheThird) {
  cl_SimMemory* world = StartGame();
  cl_Sim* actor = NewSim();
  cl_Sim* witness = NewSim();
  cl_SmartPointer<cl_SimMemoryEvent> theft = Event(kTheft, actor->GetID());
  ASSERT_TRUE(world->AddMemoryEvent(theft, witness->GetID(), kSeen));
  // Both memories point to the same event object. Its lifetime is therefore shared, and ageing it
  // in a second memory would make it expire too early.
  ASSERT_TRUE(witness->GetMemory()->AddMemoryEvent(theft, witness->GetID(), kSeen));
  EXPECT_EQ(witness->GetMemory()->GetOwnerID(), witness->GetID());

  // Each day's end takes 1 off the lifetime: 3.0 becomes 2.0, then 1.0. The third finds the end
  // reached, and the event is left with -1 as the mark of its expiry.
  m_spWorld->PingDay();
  m_spWorld->PingDay();
  EXPECT_FLOAT_EQ(theft->m_Lifetime, 1.0f);
  EXPECT_NE(world->GetEventById(theft->m_ID, 0), nullptr);
  EXPECT_EQ(witness->GetMemory()->GetMemoryEventContainer().size(), 1u)
      << "sims' memories do not age themselves";
  m_spWorld->PingDay();
  EXPECT_EQ(theft->m_Lifetime, -1.0f);
  EXPECT_TRUE(world->GetMemoryEventContainer().empty());
  EXPECT_TRUE(witness->GetMemory()->GetMemoryEventContainer().empty())
      << "the owner forgets it with the world";
}

TEST_F(SimMemoryTest, ADeadActorsEventsLeaveEveryMemoryAtTheNextRoundEnd) {
  // A memory without an owner plays the part of the world's memory here, and its round end is
  // called directly, so no game start is needed.
  cl_SmartPointer<cl_SimMemory> world = Memory();
  cl_Sim* killer = NewSim();
  cl_Sim* thief = NewSim();
  cl_Sim* witness = NewSim();
  cl_Dynasty* dynasty = cl_Dynasty::Create(m_spWorld, -1, false, false);
  ASSERT_NE(dynasty, nullptr);
  cl_SmartPointer<cl_SimMemoryEvent> murder = Event(kMurder, killer->GetID());
  cl_SmartPointer<cl_SimMemoryEvent> theft = Event(kTheft, thief->GetID());
  cl_SmartPointer<cl_SimMemoryEvent> nobody = Event(kMurder, -1);
  // The same two events go into all three memories. Only the first is told of the round end, so
  // the other two can lose the murder only through the event's list of owners.
  for (cl_SimMemory* memory : {world.Get(), witness->GetMemory(), dynasty->GetMemory()}) {
    ASSERT_TRUE(memory->AddMemoryEvent(murder, witness->GetID(), kSeen));
    ASSERT_TRUE(memory->AddMemoryEvent(theft, witness->GetID(), kSeen));
  }
  ASSERT_TRUE(world->AddMemoryEvent(nobody, witness->GetID(), kSeen));
  EXPECT_EQ(Owners(*murder), (std::vector<int>{witness->GetID(), dynasty->GetID()}))
      << "the world's memory (owner 0) is no owner";

  // The murder would have ten rounds to live. The actor's death alone makes it expire at the next
  // round end, while the theft of the living thief merely ages.
  killer->SetState(STATE_DEAD, true);
  world->NotifyRoundEnd();
  for (cl_SimMemory* memory : {world.Get(), witness->GetMemory(), dynasty->GetMemory()}) {
    EXPECT_EQ(EventIDs(*memory), std::vector<int>{theft->m_ID});
  }
  EXPECT_EQ(murder->m_Lifetime, -1.0f);
  EXPECT_EQ(nobody->m_Lifetime, -1.0f) << "an event without an actor sim expires too";
}

// Each case gets its own actor, and the limit is strict: two thefts weigh 1 + 1 = 2 and are not
// listed, a theft and an assault weigh 1 + 2 = 3 and are.
TEST_F(SimMemoryTest, CrimesAreListedForActorsWhoseUnusedEvidenceWeighsMoreThanTwo) {
  struct st_Case {
    char const* m_What;
    std::vector<int> m_Types;
    bool m_UseLast;
    float m_Total;  // 0: not listed
  };
  st_Case const cases[] = {
      {"weights 1 + 1", {kTheft, kTheft}, false, 0.0f},
      {"weights 1 + 2", {kTheft, kAssault}, false, 3.0f},
      {"weight 3 used up", {kMurder}, true, 0.0f},
      {"no evidence besides 3", {kGift, kSlander, kMurder}, false, 3.0f},
  };
  cl_SmartPointer<cl_SimMemory> memory = Memory();
  std::vector<std::pair<int, float>> expected;
  int actor = 100;
  for (st_Case const& c : cases) {
    // Actors run upwards from 101, so the order of the cases is also the order of the map, and the
    // two lists can be compared element by element at the end.
    ++actor;
    for (size_t i = 0; i < c.m_Types.size(); ++i) {
      cl_SmartPointer<cl_SimMemoryEvent> event = Event(c.m_Types[i], actor);
      // Marks just the last event of the case as used. For the single murder this leaves an unused
      // weight of 0.
      if (c.m_UseLast && i + 1 == c.m_Types.size()) event->m_Used = 1;
      ASSERT_TRUE(memory->AddMemoryEvent(event, 1, kSeen)) << c.m_What;
    }
    if (c.m_Total > 0.0f) expected.emplace_back(actor, c.m_Total);
  }
  cl_SmartPointer<kernel::cl_CoreNode> list = new kernel::cl_CoreNode("Crimes");
  // Without a node to fill the call fails. With one, each listed actor becomes a child node that
  // carries the dynasty number passed in, here 5.
  EXPECT_FALSE(memory->AddCrimes(5, nullptr));
  ASSERT_TRUE(memory->AddCrimes(5, list));
  std::vector<std::pair<int, float>> listed;
  for (int i = 0; i < list->GetLinkCnt(); ++i) {
    auto* crime = DynamicCast<kernel::cl_CoreNode>(list->GetLinkAt(i));
    ASSERT_NE(crime, nullptr);
    EXPECT_EQ(crime->GetValueInt("DynastyID"), 5);
    float total = 0.0f;
    EXPECT_TRUE(crime->GetValueFloat("CrimeTotal", total));
    listed.emplace_back(crime->GetValueInt("ActorID"), total);
  }
  // Actors 102 and 104 are expected, each with 3.0. For 104 the slander's weight of 1 is left out
  // because it is no evidence; otherwise its total would be 4.
  EXPECT_EQ(listed, expected);
}

TEST_F(SimMemoryTest, TheCrimeSceneIsOneDrawOfTheWorldsGeneratorOverThePlacesWeights) {
  cl_SmartPointer<cl_Settlement> town = Enter<cl_Settlement>(new cl_Settlement(), 50);
  cl_SmartPointer<cl_Settlement> elsewhere = Enter<cl_Settlement>(new cl_Settlement(), 51);
  auto place = [&](int id, cl_Settlement* settlement) {
    cl_OrvelObject* object = Enter<cl_OrvelObject>(new cl_OrvelObject(), id);
    object->SetSettlement(settlement);
  };
  place(60, town);
  place(61, town);
  place(62, town);
  place(63, elsewhere);
  cl_Sim* victim = NewSim();
  // The victim is put into the same town so that its settlement cannot be the reason why the
  // murder at its ID is left out.
  victim->SetSettlement(town);
  // Evidence with a victim, in map order (by actor): 60 weighs 1 then 3 (the newer weight holds),
  // 61 weighs 2, 62 is a gift (no evidence), 63 lies elsewhere, the sim is no place, an event
  // without victim does not count.
  struct st_Crime {
    int m_Type;
    int m_Actor;
    int m_Scene;
    int m_Victim;
  };
  st_Crime const crimes[] = {{kTheft, 1, 60, 9},  {kAssault, 2, 61, 9},
                             {kMurder, 3, 60, 9}, {kGift, 4, 62, 9},
                             {kMurder, 5, 63, 9}, {kMurder, 6, victim->GetID(), 9},
                             {kMurder, 7, 62, -1}};
  cl_SmartPointer<cl_SimMemory> memory = Memory();
  for (st_Crime const& crime : crimes) {
    cl_SmartPointer<cl_SimMemoryEvent> event = Event(crime.m_Type, crime.m_Actor, crime.m_Victim);
    event->m_CrimeSceneID = crime.m_Scene;
    ASSERT_TRUE(memory->AddMemoryEvent(event, 1, kSeen));
  }

  for (unsigned seed = 1; seed <= 12; ++seed) {
    // The seed is set again on each pass because the draws of the pass before have moved the
    // generator on. A twin world with the same seed then yields the same numbers.
    m_spWorld->SetRandomSeed(seed);
    cl_SmartPointer<cl_OrvelWorld> twin = NewWorld(seed);
    float const r = twin->WorldRandf(5.0f, "twin", 1);
    // The weights are 3 for place 60 and 2 for place 61, 5 in total. A draw of 2.9 falls to 60 and
    // one of 3.1 to 61. Were 60's weights added up instead of replaced, the range would be 6.
    int const expected = r < 3.0f ? 60 : 61;
    cl_OrvelObject* chosen = memory->GetCrimeLocation(town);
    ASSERT_NE(chosen, nullptr) << "seed " << seed;
    EXPECT_EQ(chosen->GetID(), expected) << "seed " << seed;
    // If choosing the place took no draw, or more than one, the two generators would be out of
    // step and their next numbers would tend to differ.
    EXPECT_EQ(m_spWorld->WorldRand(1000, "next", 1), twin->WorldRand(1000, "next", 1))
        << "one draw, seed " << seed;
    twin->Exit();
  }
  // Without a settlement every scene of evidence with a victim counts.
  EXPECT_NE(memory->GetCrimeLocation(nullptr), nullptr);
  // With no events there is no weight to draw over, and the result is null.
  cl_SmartPointer<cl_SimMemory> empty = Memory();
  EXPECT_EQ(empty->GetCrimeLocation(town), nullptr);
}

TEST_F(SimMemoryTest, TheWorldsMemoryRoundTripsAndTheCounterPassesTheLoadedIDs) {
  cl_SimMemory* memory = StartGame();
  cl_Sim* actor = NewSim();
  cl_SmartPointer<cl_SimMemoryEvent> theft = Event(kTheft, actor->GetID(), 3);
  theft->m_LocationName = "@Lmarket";
  theft->m_CrimeSceneID = 44;
  cl_SmartPointer<cl_SimMemoryEvent> gift = Event(kGift, actor->GetID());
  // The gift was made after the theft but is added before it. Both have the same actor, so the
  // loaded memory must give gift, then theft, which is the order of adding and not of the IDs.
  ASSERT_TRUE(memory->AddMemoryEvent(gift, 7, kTold));
  ASSERT_TRUE(memory->AddMemoryEvent(theft, 8, kSeen));
  ASSERT_TRUE(actor->GetMemory()->AddMemoryEvent(theft, 8, kHeardOf));
  for (int i = 0; i < 3; ++i) (void)Event(kSlander, 99);  // made and forgotten: the counter runs on

  constexpr unsigned kPlain = kernel::EN_SERIALIZE_SAVEGAME & ~kernel::EN_SERIALIZE_COMPRESS;
  // Saved uncompressed so that a difference between the two saves shows up at the byte where it
  // arises.
  std::vector<unsigned char> const first = worldsave::SaveWorld(*m_spWorld, kPlain);
  // Must come before loading. Otherwise the counter would still stand beyond the three slanders,
  // and the check at the end could not tell whether loading had set it.
  cl_SimMemoryEvent::ResetMemoryEventID();  // as a fresh process starts
  bool loadedAll = false;
  cl_SmartPointer<cl_OrvelWorld> fresh =
      DynamicCast<cl_OrvelWorld>(worldsave::LoadWorld(first, &loadedAll).Get());
  ASSERT_TRUE(loadedAll);
  ASSERT_NE(fresh, nullptr);
  std::vector<unsigned char> const second = worldsave::SaveWorld(*fresh, kPlain);
  // The sizes must match before the comparison, because this form of std::mismatch walks the
  // second range for the full length of the first.
  ASSERT_EQ(second.size(), first.size());
  auto const differs = std::mismatch(first.begin(), first.end(), second.begin());
  EXPECT_EQ(differs.first, first.end())
      << "first difference at byte " << (differs.first - first.begin());

  cl_SimMemory* loaded = fresh->GetMemory();
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetWorld(), fresh.Get());
  EXPECT_EQ(loaded->GetOwnerID(), 0);
  ASSERT_EQ(EventIDs(*loaded), (std::vector<int>{gift->m_ID, theft->m_ID}));
  st_MemoryEntry const* entry = loaded->GetEventById(theft->m_ID, actor->GetID());
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->m_SourceID, 8);
  EXPECT_EQ(entry->m_Quality, 100);
  cl_SimMemoryEvent const& copy = *entry->m_spEvent;
  EXPECT_STREQ(copy.m_Name.GetBuffer(), "Theft");
  EXPECT_EQ(copy.m_LocationName, "@Lmarket");
  EXPECT_EQ(copy.m_CrimeSceneID, 44);
  EXPECT_EQ(copy.m_VictimID, 3);
  EXPECT_TRUE(copy.IsInitialized());
  // The owner list travels with the event. The sim's memory is its one owner, as the world's
  // memory notes none.
  EXPECT_EQ(Owners(copy), std::vector<int>{actor->GetID()});
  auto* sim = DynamicCast<cl_Sim>(static_cast<cl_Root*>(fresh->GetObjectByID(actor->GetID())));
  ASSERT_NE(sim, nullptr);
  ASSERT_NE(sim->GetMemory(), nullptr);
  EXPECT_EQ(sim->GetMemory()->GetOwnerID(), sim->GetID()) << "the owner comes back from the sim";
  ASSERT_NE(sim->GetMemory()->GetEventById(theft->m_ID, 0), nullptr);
  // Comparing the pointers shows that the event is restored once and both memories refer to it;
  // two equal copies would age and be used up separately.
  EXPECT_EQ(sim->GetMemory()->GetEventById(theft->m_ID, 0)->m_spEvent, entry->m_spEvent)
      << "one event, shared";

  cl_SmartPointer<cl_SimMemoryEvent> next = new cl_SimMemoryEvent();
  // The counter continues after the highest loaded ID. The numbers of the three slanders were not
  // saved with any memory and are free again.
  EXPECT_EQ(next->m_ID, std::max(gift->m_ID, theft->m_ID) + 1);
  fresh->Exit();
}

TEST_F(SimMemoryTest, AMemoryObservesItsWorldWithoutHoldingIt) {
  cl_SmartPointer<cl_OrvelWorld> world = NewWorld(4);
  cl_SmartPointer<cl_SimMemory> memory = new cl_SimMemory();
  memory->SetWorld(world);
  ASSERT_TRUE(memory->AddMemoryEvent(Event(kMurder, 5, 6), 1, kSeen));
  world->Exit();
  // Drops the test's last reference. The memory must then report no world, which shows that its
  // own link does not keep the world alive.
  world = nullptr;
  EXPECT_EQ(memory->GetWorld(), nullptr);
  EXPECT_EQ(memory->GetCrimeLocation(nullptr), nullptr);
  memory->NotifyRoundEnd();  // without a world only lifetime and the used-up mark count
  // The murder had a lifetime of 10.0, so one round does not end it. Actor 5 has no sim, but
  // without a world that is not held against the event.
  EXPECT_EQ(memory->GetMemoryEventContainer().size(), 1u);
}

TEST_F(SimMemoryTest, AMemoryOfVersionTwoKeepsItsFirst33Entries) {
  for (unsigned version : {2u, 3u}) {
    cl_SmartPointer<cl_SimMemory> memory = Memory();
    // Added from actor 40 down to 1, so that order of adding and map order are opposite. Keeping
    // actors 1 to 33 then proves that the map order decides.
    for (int actor = 40; actor >= 1; --actor)
      ASSERT_TRUE(memory->AddMemoryEvent(Event(kGift, actor), 1, kSeen));
    unsigned const current = cl_SimMemory::m_cs.m_ClassVersion;
    // The class version is static and is raised or lowered only around the save. It is back at its
    // current value before loading, so the reader has to go by the version in the record.
    cl_SimMemory::m_cs.m_ClassVersion = version;
    recordtest::t_Bytes const bytes = recordtest::Savegame(*memory);
    cl_SimMemory::m_cs.m_ClassVersion = current;
    cl_SmartPointer<cl_SimMemory> loaded = recordtest::LoadedFrom<cl_SimMemory>(bytes);
    ASSERT_NE(loaded, nullptr) << "version " << version;
    size_t const kept = version == 2 ? 33 : 40;
    ASSERT_EQ(loaded->GetMemoryEventContainer().size(), kept) << "version " << version;
    int expected = 1;
    for (auto const& [actor, entry] : loaded->GetMemoryEventContainer()) {
      EXPECT_EQ(actor, expected++) << "the first in map order";
      ASSERT_NE(entry.m_spEvent, nullptr);
      EXPECT_EQ(entry.m_spEvent->m_ActorID, actor);
    }
  }
}

TEST_F(SimMemoryTest, EventRecordsOfEveryOlderVersionLoad) {
  struct st_Case {
    unsigned m_Version;
    int m_Used;
    int m_CrimeScene;
    int m_CreationMinute;
  };
  // Each version stands for one change of the layout: 3 brings the creation minute, 4 the used-up
  // mark as a number, 5 the crime scene. A field the record lacks is expected to be 0.
  st_Case const cases[] = {{1, 0, 0, 0}, {3, 0, 0, 1440}, {4, 1, 0, 1440}, {5, 1, 33, 1440}};
  for (st_Case const& c : cases) {
    cl_OldMemoryEvent::ms_Version = c.m_Version;
    cl_SmartPointer<cl_OldMemoryEvent> old = new cl_OldMemoryEvent();
    unsigned const current = cl_SimMemoryEvent::m_cs.m_ClassVersion;
    // Two versions have to agree: ms_Version selects the body that is written, and this one is the
    // class version in force during the save. If they differed, the fields would be read in the
    // wrong layout.
    cl_SimMemoryEvent::m_cs.m_ClassVersion = c.m_Version;
    recordtest::t_Bytes const bytes = recordtest::Savegame(*old);
    cl_SimMemoryEvent::m_cs.m_ClassVersion = current;
    // The old class replaces Save alone, so the record is read by the loading code of
    // cl_SimMemoryEvent, which is what is being tested.
    cl_SmartPointer<cl_SimMemoryEvent> event = recordtest::LoadedFrom<cl_SimMemoryEvent>(bytes);
    ASSERT_NE(event, nullptr) << "version " << c.m_Version;
    EXPECT_EQ(event->m_ID, 77);
    EXPECT_EQ(event->m_Type, kAssault);
    EXPECT_EQ(event->m_ImpactType, 9);
    EXPECT_FLOAT_EQ(event->m_Lifetime, 4.5f);
    EXPECT_TRUE(event->m_IsEvidence);
    EXPECT_EQ(event->m_Used, c.m_Used) << "version " << c.m_Version;
    EXPECT_EQ(event->m_ActorID, 31);
    EXPECT_EQ(event->m_VictimID, 32);
    EXPECT_EQ(event->m_CrimeSceneID, c.m_CrimeScene) << "version " << c.m_Version;
    EXPECT_EQ(event->m_VictimDynastyID, 34);
    EXPECT_EQ(event->m_LocationID, 35);
    EXPECT_STREQ(event->m_Name.GetBuffer(), "Assault") << "version " << c.m_Version;
    EXPECT_EQ(event->m_LocationName, "@Lmarket");
    EXPECT_EQ(event->m_CreationMinute, c.m_CreationMinute) << "version " << c.m_Version;
    // These layouts carry no owners, so the list is empty after loading. The event nevertheless
    // counts as initialised although Init was never called on it.
    EXPECT_TRUE(event->GetOwners().IsEmpty());
    EXPECT_TRUE(event->IsInitialized());
  }
  // Version 0 kept the node alone: the event keeps what it was made with.
  cl_OldMemoryEvent::ms_Version = 0;
  cl_SmartPointer<cl_OldMemoryEvent> old = new cl_OldMemoryEvent();
  unsigned const current = cl_SimMemoryEvent::m_cs.m_ClassVersion;
  cl_SimMemoryEvent::m_cs.m_ClassVersion = 0;
  recordtest::t_Bytes const bytes = recordtest::Savegame(*old);
  cl_SimMemoryEvent::m_cs.m_ClassVersion = current;
  cl_SmartPointer<cl_SimMemoryEvent> event = recordtest::LoadedFrom<cl_SimMemoryEvent>(bytes);
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->m_Type, 0);
  // Even a record without any fields marks the event as initialised, with its type left at 0.
  EXPECT_TRUE(event->IsInitialized());
}

TEST_F(SimMemoryTest, ADamagedRecordFailsWhole) {
  // Field values no other part of the stream holds, to find them by.
  constexpr int32_t kActor = 0x5A5A0101;
  cl_SmartPointer<cl_SimMemory> memory = Memory();
  cl_SmartPointer<cl_SimMemoryEvent> event = Event(kAssault, kActor);
  event->m_CreationMinute = 0x5A5A0202;
  // One owner makes the owner list non-empty, so the undamaged load can show that the list was
  // read to its end.
  event->AddOwner(77);
  ASSERT_TRUE(memory->AddMemoryEvent(event, 1, kSeen));

  enum en_Where { EN_COUNT, EN_NAME, EN_OWNERS };
  struct st_Case {
    char const* m_What;
    en_Where m_Where;
    uint32_t m_Put;
  };
  // As a signed number 0xFFFFFFFF is -1. The count of 1000 is plausible in itself and fails only
  // because the data runs out after the first entry. The name's length of 0x7FFFFFF0 is still
  // positive, so a check for negative lengths alone would not stop it.
  st_Case const cases[] = {
      {"the memory's entry count negative", EN_COUNT, 0xFFFFFFFFu},
      {"the memory's entry count past the end", EN_COUNT, 1000},
      {"the event's name past the end", EN_NAME, 0x7FFFFFF0},
      {"the event's owners past the end", EN_OWNERS, 0xCA0F4240},  // a tagged count of a million
  };
  recordtest::t_Bytes const plain = PlainSavegame(*memory);
  // The control: the same bytes load whole when nothing is changed, so a failure below comes from
  // the changed value and not from the way the stream was made.
  cl_SmartPointer<cl_SimMemory> undamaged = recordtest::LoadedFrom<cl_SimMemory>(plain);
  ASSERT_NE(undamaged, nullptr);
  ASSERT_EQ(undamaged->GetMemoryEventContainer().size(), 1u);
  EXPECT_EQ(Owners(*undamaged->GetMemoryEventContainer().begin()->second.m_spEvent),
            std::vector<int>{77});
  // The entry: count 1, then key, source 1 and quality 100.
  unsigned char const entry[16] = {1, 0, 0, 0, 0x01, 0x01, 0x5A, 0x5A, 1, 0, 0, 0, 100, 0, 0, 0};
  unsigned char const name[8] = {7, 0, 0, 0, 'A', 's', 's', 'a'};  // the event's name
  unsigned char const minute[4] = {0x02, 0x02, 0x5A, 0x5A};        // before the owner count
  for (st_Case const& c : cases) {
    // Each case damages a new copy, so that the damage of one case does not add to that of the
    // next.
    recordtest::t_Bytes bytes = plain;
    // Returns the start of the first match. The patterns must therefore be long or unusual enough
    // not to occur earlier in the stream.
    auto find = [&](unsigned char const* pattern, int length) {
      auto at = std::search(bytes.begin(), bytes.end(), pattern, pattern + length);
      EXPECT_NE(at, bytes.end()) << c.m_What;
      return at;
    };
    // The entry pattern begins with the count and the name pattern with its length, so the match
    // itself is the place to write. The owner count follows the four bytes of the creation minute,
    // hence the step of 4.
    auto at = c.m_Where == EN_COUNT  ? find(entry, 16)
              : c.m_Where == EN_NAME ? find(name, 8)
                                     : find(minute, 4) + 4;
    Put(at, c.m_Put);
    cl_SmartPointer<cl_SimMemory> loaded = recordtest::LoadedFrom<cl_SimMemory>(bytes);
    // Whole means loaded, with exactly one entry, and that entry holding an event. Failing any one
    // of these is enough, so a load that gives null and one that gives an empty memory both pass.
    bool const whole = loaded && loaded->GetMemoryEventContainer().size() == 1 &&
                       loaded->GetMemoryEventContainer().begin()->second.m_spEvent;
    EXPECT_FALSE(whole) << c.m_What;
    // When the damage lies inside the event, a memory may still come back, but then it must have
    // no entry, or an entry with a null event, and never one that was read in part.
    if (loaded && c.m_Where != EN_COUNT) {
      EXPECT_TRUE(loaded->GetMemoryEventContainer().empty() ||
                  !loaded->GetMemoryEventContainer().begin()->second.m_spEvent)
          << c.m_What << ": the entry names no half-read event";
    }
  }
}

}  // namespace
}  // namespace simfixture
