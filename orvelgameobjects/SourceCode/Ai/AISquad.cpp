/*
 * Manages a squad as a map of numbered places, with the leader on place 0, while the squad itself
 * runs a measure. Run stores the behaviours and starts that measure; AddRandomMember opens places
 * and AddMember fills them, replacing a sim's behaviour until Stop gives it back. Ready flags on
 * the places move the squad between initialising and executing, and a fully ready squad wakes its
 * own measure. Shutdown is final: no member can be added after it. Loading takes two passes, Load
 * for the values and LinkObjects for the pointers.
 */
#include "orvelgameobjects/AISquad.h"

#include "kernel/SerializeStream.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/Measure.h"
#include "playcore/Position.h"
#include "playcore/SimWorld.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_AISquad, playcore::cl_MeasureSimObject, 2)

namespace {

constexpr int kSquadMeasureObjectDBID = 10;
constexpr char kMemberData[] = "Member";
constexpr char kDestinationData[] = "Destination";
constexpr char kSquadMeasureData[] = "IsSquadMeasure";
// The least bytes one saved place takes: number, link, ready flag, an empty string's length,
// profession.
constexpr int kMinPlaceBytes = 4 + 4 + 1 + 4 + 4;

cl_Sim* AsSim(cl_OrvelObject* object) {
  return yarvo::DynamicCast<cl_Sim>(static_cast<cl_Root*>(object));
}

}  // namespace

cl_AISquad::cl_AISquad() { m_iMeasureObjectDBID = kSquadMeasureObjectDBID; }

cl_AISquad::~cl_AISquad() = default;

bool cl_AISquad::Run(int measureID, kernel::cl_CoreNode* target, int value,
                     char const* leaderBehavior, char const* memberBehavior) {
  if (measureID == -1) return false;
  // Stored before the measure starts, because AddMember hands these names to the sims that join.
  // Members already in the squad keep the behaviour they were given.
  m_LeaderBehavior = leaderBehavior ? leaderBehavior : "";
  m_MemberBehavior = memberBehavior ? memberBehavior : "";
  cl_SmartPointer<playcore::cl_Measure> measure = new playcore::cl_Measure();
  if (!measure->InitByDatabaseID(measureID)) return false;
  // No start function (null, not an empty name, which the measure would try to run): the
  // measure runs its "Run" script.
  return StartMeasure(*measure, target, value, playcore::EN_MEASURE_DRIVER_STATE, nullptr, false);
}

bool cl_AISquad::AddRandomMember(int place, int32_t profession) {
  if (m_eState == SQUAD_SHUTDOWN) return false;
  auto found = m_Places.find(place);
  if (found != m_Places.end()) {
    // Asking again for the same profession changes nothing: the member, its ready flag and the
    // squad's state all stay.
    if (found->second.m_Profession == profession) return true;
    if (found->second.m_wpMember.Get()) {
      // A leader that no longer fits ends the squad: there is nobody to lead it.
      if (place == 0) {
        Shutdown();
        return false;
      }
      Stop(found->second);
    }
  }
  // Creates the place if it is new. The squad goes back to initialising even if it was executing.
  m_Places[place].m_Profession = profession;
  m_eState = SQUAD_INITIALISING;
  return true;
}

// With place -1 a sim gets the place it already holds, else a vacant one of its profession, else a
// new one; an object that is no sim takes any vacant place. With places 0 to 2 all taken, the new
// place is 3. A place named by the caller is used without comparing professions.
bool cl_AISquad::AddMember(int place, cl_OrvelObject* object) {
  if (!object || m_eState == SQUAD_SHUTDOWN) return false;
  cl_Sim* sim = AsSim(object);
  if (place == -1) {
    // An object already on a place keeps it, as a sim does through IsNeeded: listed twice, it
    // would leave a place behind that still names it when it leaves.
    place = sim ? IsNeeded(sim) : FindMember(object->GetID());
    if (place < 0 && !sim) place = IsNeeded(nullptr);
    if (place < 0) {
      place = static_cast<int>(m_Places.size());
      if (!AddRandomMember(place, sim ? sim->GetProfession() : 0)) return false;
    }
  }
  // Leaving an earlier squad gives the object its behaviour from before that squad: it joins
  // first, so that the behaviour kept below is that one.
  object->SquadSet(this);
  t_SquadMember& entry = m_Places[place];
  // A sim that already holds this place is skipped; otherwise the squad's behaviour would be
  // stored as its previous one and the real one lost.
  if (sim && entry.m_wpMember.Get() != object) {
    entry.m_PreviousBehavior = sim->GetBehavior();
    sim->StopAllMeasures();
    sim->ClearMeasureCache();
    sim->SetBehavior(place == 0 ? m_LeaderBehavior.GetBuffer() : m_MemberBehavior.GetBuffer());
    sim->SetBehaviorData(kMemberData, static_cast<float>(place));
    sim->SetBehaviorData(kDestinationData, this);
    // Stop looks for the value 1 under this same key to recognise a measure that belongs to the
    // squad.
    sim->SetBehaviorData(kSquadMeasureData, 1.0f);
  }
  entry.m_wpMember = object;
  return true;
}

void cl_AISquad::Stop(t_SquadMember& member) {
  // The strong pointer keeps the object alive for the calls below, after the place has let go of
  // it.
  cl_SmartPointer<cl_OrvelObject> const object = member.m_wpMember.Get();
  if (!object) return;
  // Vacated first: the object's leaving its squad below tells this squad again.
  member.m_wpMember = nullptr;
  member.m_bReady = false;
  if (cl_Sim* sim = AsSim(object)) sim->SetBehavior(member.m_PreviousBehavior.GetBuffer());
  // Only a measure marked with 1 is stopped; any other measure the object is running goes on.
  if (playcore::cl_Measure* running = object->GetCurrentMeasure()) {
    float mark = 0.0f;
    if (running->GetDataFloat(kSquadMeasureData, mark) && mark == 1.0f) object->StopMeasure();
  }
  // The object may belong to another squad by now, and that membership must not be cleared.
  if (object->SquadGet() == this) object->SquadSet(nullptr);
}

// Removing place 0 without keepSquad ends the whole squad. Otherwise the place stays in the map
// with its profession, so that IsNeeded can offer it to a successor.
bool cl_AISquad::RemoveMember(int place, bool keepSquad) {
  if (place == 0 && !keepSquad) {
    Shutdown();
    return true;
  }
  auto found = m_Places.find(place);
  if (found == m_Places.end()) return false;
  Stop(found->second);
  return true;
}

bool cl_AISquad::RemoveMember(cl_OrvelObject* member, bool keepSquad) {
  if (!member) return false;
  int const place = FindMember(member->GetID());
  // An object that is not in the squad counts as removed.
  if (place < 0) return true;
  return RemoveMember(place, keepSquad);
}

void cl_AISquad::Shutdown() {
  if (m_eState == SQUAD_SHUTDOWN) return;
  // Set before the members are stopped: their leaving calls back into the squad, and a nested
  // Shutdown must return at once while the loop walks m_Places.
  m_eState = SQUAD_SHUTDOWN;
  // Detaching from the world may drop the last other reference, so this one holds the squad until
  // the function returns.
  cl_SmartPointer<cl_AISquad> const keep = this;
  for (auto& [place, entry] : m_Places) Stop(entry);
  m_Places.clear();
  StopMeasure();
  if (playcore::cl_SimWorld* world = GetWorld()) world->DetachObject(*this);
}

bool cl_AISquad::SetMemberReady(int place, bool ready) {
  auto found = m_Places.find(place);
  if (found == m_Places.end()) return false;
  found->second.m_bReady = ready;
  // Runs even if the flag did not change, so repeating the call on a fully ready squad wakes its
  // measure again.
  ReadyCheck();
  return true;
}

// Vacant places count too: with three places and two flags set the squad is not ready. Without any
// places it is.
bool cl_AISquad::IsReady() const {
  for (auto const& [place, entry] : m_Places) {
    if (!entry.m_bReady) return false;
  }
  return true;
}

bool cl_AISquad::IsMemberReady(int place) const {
  auto found = m_Places.find(place);
  return found != m_Places.end() && found->second.m_bReady;
}

void cl_AISquad::ReadyCheck() {
  if (m_eState == SQUAD_SHUTDOWN) return;
  if (!IsReady()) {
    // A single withdrawn flag takes an executing squad back to initialising.
    m_eState = SQUAD_INITIALISING;
    return;
  }
  m_eState = SQUAD_EXECUTING;
  Resume(this);
}

void cl_AISquad::Resume(playcore::cl_MeasureSimObject* object) {
  if (!object) return;
  if (playcore::cl_Measure* running = object->GetCurrentMeasure())
    running->SignalMessage(kWakeMessage, object);
}

void cl_AISquad::SetMeetingPlace(playcore::cl_Position* position) {
  // Setting the same position again does not wake the leader.
  if (position == m_spMeetingPlace.Get()) return;
  m_spMeetingPlace = position;
  Resume(GetLeader());
}

// With boundOnly a place counts only if its member also names this squad. Of three places, one
// vacant and one whose member has joined another squad, the results are 3 without the flag and 1
// with it.
int cl_AISquad::GetMemberCount(bool boundOnly) const {
  if (!boundOnly) return static_cast<int>(m_Places.size());
  int count = 0;
  for (auto const& [place, entry] : m_Places) {
    cl_OrvelObject* member = entry.m_wpMember.Get();
    if (member && member->SquadGet() == this) ++count;
  }
  return count;
}

int cl_AISquad::GetVacantPlace() const {
  for (auto const& [place, entry] : m_Places) {
    if (!entry.m_wpMember.Get()) return place;
  }
  return -1;
}

int cl_AISquad::FindMember(int id) const {
  for (auto const& [place, entry] : m_Places) {
    cl_OrvelObject* member = entry.m_wpMember.Get();
    if (member && member->GetID() == id) return place;
  }
  return -1;
}

cl_OrvelObject* cl_AISquad::GetMember(int place) const {
  auto found = m_Places.find(place);
  return found == m_Places.end() ? nullptr : found->second.m_wpMember.Get();
}

int cl_AISquad::GetMemberID(int place) const {
  cl_OrvelObject* member = GetMember(place);
  return member ? member->GetID() : -1;
}

int32_t cl_AISquad::GetProfession(int place) const {
  auto found = m_Places.find(place);
  return found == m_Places.end() ? 0 : found->second.m_Profession;
}

// A null sim asks for any vacant place. The map is ordered, so the lowest fitting number wins, and
// -1 means that no place fits.
int cl_AISquad::IsNeeded(cl_Sim* sim) {
  if (sim) {
    int const own = FindMember(sim->GetID());
    if (own >= 0) return own;
  }
  for (auto const& [place, entry] : m_Places) {
    if (entry.m_wpMember.Get()) continue;
    if (!sim || entry.m_Profession == sim->GetProfession()) return place;
  }
  return -1;
}

bool cl_AISquad::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_MeasureSimObject::CollectObjects(stream)) return false;
  if (m_spMeetingPlace) m_spMeetingPlace->CollectObjects(stream);
  return true;
}

// Load must read in exactly this order. The links go out as meeting place first, then one for each
// place, vacant ones included, and LinkObjects resolves them in that sequence.
bool cl_AISquad::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_MeasureSimObject::Save(stream)) return false;
  stream << static_cast<int32_t>(m_eState);
  stream.WriteLinkID(m_spMeetingPlace.Get());
  stream << m_LeaderBehavior << m_MemberBehavior;
  stream._LocalMapSaveSize(static_cast<unsigned>(m_Places.size()));
  for (auto const& [place, entry] : m_Places) {
    stream << place;
    stream.WriteLinkID(entry.m_wpMember.Get());
    stream << entry.m_bReady << entry.m_PreviousBehavior << entry.m_Profession;
  }
  return true;
}

bool cl_AISquad::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_MeasureSimObject::Load(stream)) return false;
  if (stream.BytesLeft() < 8) return false;
  int32_t state = 0;
  stream >> state;
  stream.ReadLinkID();
  kernel::cl_String leader(kOldBehavior);
  kernel::cl_String member(kOldBehavior);
  // Class version 1 stored no behaviour names.
  if (stream.GetClassVersion(m_cs) >= 2) stream >> leader >> member;
  if (stream.BytesLeft() < 4) return false;
  unsigned const count = stream._LocalMapLoadSize();
  // An untagged word is no count of ours; each place takes at least kMinPlaceBytes.
  if (count == 0xFFFFFFFFu || static_cast<long long>(count) * kMinPlaceBytes > stream.BytesLeft())
    return false;
  // Collected in locals, so that a failure further down leaves the squad's own fields as they
  // were.
  std::map<int32_t, t_SquadMember> places;
  std::vector<int32_t> order;
  for (unsigned i = 0; i < count; ++i) {
    if (stream.BytesLeft() < kMinPlaceBytes) return false;
    int32_t place = 0;
    stream >> place;
    stream.ReadLinkID();
    t_SquadMember entry;
    stream >> entry.m_bReady >> entry.m_PreviousBehavior;
    if (stream.BytesLeft() < 4) return false;
    stream >> entry.m_Profession;
    places[place] = std::move(entry);
    // One entry for each link read, even if a place number repeats, so that LinkObjects takes as
    // many links as were read.
    order.push_back(place);
  }
  if (state < SQUAD_UNKNOWN || state > SQUAD_SHUTDOWN) return false;
  m_eState = static_cast<en_SquadStates>(state);
  m_LeaderBehavior = leader;
  m_MemberBehavior = member;
  m_Places = std::move(places);
  m_LoadedPlaces = std::move(order);
  m_bLinksRead = true;
  return true;
}

bool cl_AISquad::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_MeasureSimObject::LinkObjects(stream)) return false;
  if (!m_bLinksRead) return true;
  // Cleared so that a second call does not take links from the stream again.
  m_bLinksRead = false;
  // A link of another class leaves the slot empty.
  m_spMeetingPlace = yarvo::DynamicCast<playcore::cl_Position>(stream.LinkSerializeable());
  for (int32_t place : m_LoadedPlaces) {
    // The link is taken before the place is looked up, which keeps the sequence in step. The
    // pointer is set directly, not through AddMember, so the loaded previous behaviour is not
    // overwritten.
    cl_OrvelObject* member = yarvo::DynamicCast<cl_OrvelObject>(stream.LinkSerializeable());
    auto found = m_Places.find(place);
    if (found != m_Places.end()) found->second.m_wpMember = member;
  }
  m_LoadedPlaces.clear();
  return true;
}

}  // namespace yarvo::orvelgameobjects
