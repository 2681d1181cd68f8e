/*
 * Keeps the offices of one level and the events waiting there. Offices are child nodes, and an
 * office's place among the children is its index in commands and events. Applying checks the
 * office, takes the fee and then enters the sim; a re-election only leaves an event, which the
 * tree picks up on a later ping. The event lists hold raw pointers that their list owns, and
 * ClearEvents frees them. The record helpers are also used by the tree for its own queue.
 */
#include "orvelgameobjects/OfficeTree.h"

#include <algorithm>

#include "../World/RecordBounds.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/SimBasics.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_OfficeLevel, kernel::cl_CoreNode, 0)

namespace {
// The untagged count _LocalMapLoadSize gives back for a damaged stream.
constexpr unsigned kOfficeLevelBadCount = 0xFFFFFFFFu;
}  // namespace

cl_OfficeLevel::cl_OfficeLevel() = default;
// Frees the events still waiting here. Those the tree has taken over are no longer in this list.
cl_OfficeLevel::~cl_OfficeLevel() { ClearEvents(m_Events); }

cl_Office* cl_OfficeLevel::GetOffice(unsigned index) {
  if (index >= GetOfficeCnt()) return nullptr;
  return yarvo::DynamicCast<cl_Office>(GetChildAt(static_cast<int>(index)));
}

unsigned cl_OfficeLevel::GetOfficeCnt() { return static_cast<unsigned>(GetChildCnt()); }

void cl_OfficeLevel::AddOffice(cl_Office& office) {
  // The count before the insertion is the index the office is about to get, so the two calls must
  // stay in this order.
  office.SetLevelIdx(GetOfficeCnt());
  SetChildAt(&office, GetChildCnt());
}

// Tests what can be tested before the fee is charged, because nothing here pays it back.
bool cl_OfficeLevel::ApplyForOffice(unsigned index, cl_Sim& sim) {
  if (index >= GetOfficeCnt()) return false;
  cl_Office* office = GetOffice(index);
  if (!office || office->GetBlocked() || office->GetApplicantCnt() >= cl_Office::kMaxApplicants)
    return false;
  // A sim already in the list would pay for nothing: it is refused before the fee.
  for (int i = 0; i < office->GetApplicantCnt(); ++i) {
    if (office->GetApplicant(i) == SimObject(&sim)->GetID()) return false;
  }
  // Charging comes last of the conditions: a sim that cannot pay is not entered.
  if (!SimObject(&sim)->SpendMoney(static_cast<float>(cl_OfficeTree::kApplianceFee),
                                   "charge appliance fee", false))
    return false;
  return ApplyForOffice(office, sim);
}

// Enters the sim without a fee. The office must be a child of this level and not blocked, as it is
// while its poll is being run.
bool cl_OfficeLevel::ApplyForOffice(cl_Office* office, cl_Sim& sim) {
  if (!office || office->GetBlocked() || office->GetParent() != this) return false;
  SimSetCanBeHired(&sim, false);
  return office->AddApplicant(SimObject(&sim)->GetID());
}

bool cl_OfficeLevel::ReelectOffice(unsigned index, cl_Sim& sim) {
  if (index >= GetOfficeCnt()) return false;
  cl_Office* office = GetOffice(index);
  if (!office || office->GetHolderID() == 0) return false;
  for (st_OfficeLevelEvent const* event : m_Events) {
    // One re-election per office is enough. A second request counts as a success but adds no
    // event.
    if (event && event->type == 1 && event->officeIndex == index) return true;
  }
  // The event gets no time here; the tree's StartEvents sets it when it first sees the event.
  auto* event = new st_OfficeLevelEvent();
  event->type = 1;
  event->officeIndex = index;
  event->level = m_uLevel;
  event->simID = static_cast<uint32_t>(SimObject(&sim)->GetID());
  m_Events.push_back(event);
  return true;
}

// ---- records

void cl_OfficeLevel::SaveEvent(kernel::cl_SerializeStream& stream,
                               st_OfficeLevelEvent const& event) {
  stream << static_cast<int32_t>(event.type) << static_cast<int32_t>(event.officeIndex)
         << static_cast<int32_t>(event.level) << static_cast<int32_t>(event.value1)
         << static_cast<int32_t>(event.value2) << static_cast<int32_t>(event.simID);
  event.time.Save(stream);
  stream << event.started;
}

bool cl_OfficeLevel::LoadEvent(kernel::cl_SerializeStream& stream, st_OfficeLevelEvent& event) {
  // This one check covers the reads below, which do not test the stream themselves. kEventBytes
  // must grow with the layout.
  if (stream.BytesLeft() < kEventBytes) return false;
  int32_t values[6] = {};
  for (int32_t& value : values) stream >> value;
  // The time is read as three shorts and must match what event.time.Save writes.
  short round = 0, hour = 0, minute = 0;
  stream >> round >> hour >> minute;
  bool started = false;
  stream >> started;
  event.type = static_cast<uint32_t>(values[0]);
  event.officeIndex = static_cast<uint32_t>(values[1]);
  event.level = static_cast<uint32_t>(values[2]);
  event.value1 = static_cast<uint32_t>(values[3]);
  event.value2 = static_cast<uint32_t>(values[4]);
  event.simID = static_cast<uint32_t>(values[5]);
  event.time.Set(round, hour, minute);
  event.started = started;
  return true;
}

void cl_OfficeLevel::SaveEvents(kernel::cl_SerializeStream& stream,
                                std::vector<st_OfficeLevelEvent*> const& events) {
  stream._LocalMapSaveSize(static_cast<unsigned>(events.size()));
  for (st_OfficeLevelEvent const* event : events) {
    // The flag keeps null entries in place, so the loaded list has the same length and order.
    stream << (event != nullptr);
    if (event) SaveEvent(stream, *event);
  }
}

bool cl_OfficeLevel::LoadEvents(kernel::cl_SerializeStream& stream,
                                std::vector<st_OfficeLevelEvent*>& events) {
  // The old events are freed even if the record then proves damaged.
  ClearEvents(events);
  if (stream.BytesLeft() < 4) return false;
  unsigned const count = stream._LocalMapLoadSize();
  // One byte per entry is the least a list needs, since a null entry is just its flag.
  if (count == kOfficeLevelBadCount || count > static_cast<unsigned>(kMaxEvents) ||
      !record::Holds(stream, static_cast<int>(count), 1)) {
    return false;
  }
  for (unsigned i = 0; i < count; ++i) {
    bool present = false;
    if (!record::ReadBool(stream, present)) return false;
    if (!present) {
      events.push_back(nullptr);
      continue;
    }
    auto* event = new st_OfficeLevelEvent();
    if (!LoadEvent(stream, *event)) {
      // The event is not in the list yet, so it must be freed here. Those read before it stay in
      // the list, which owns them.
      delete event;
      return false;
    }
    events.push_back(event);
  }
  return true;
}

// Emptying the list after the deletes leaves no dangling pointers and makes a second call
// harmless.
void cl_OfficeLevel::ClearEvents(std::vector<st_OfficeLevelEvent*>& events) {
  for (st_OfficeLevelEvent* event : events) delete event;
  events.clear();
}

bool cl_OfficeLevel::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Save(stream)) return false;
  SaveEvents(stream, m_Events);
  stream << static_cast<int32_t>(m_uLevel);
  return true;
}

bool cl_OfficeLevel::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Load(stream)) return false;
  int32_t level = 0;
  // Events come before the level number, as in Save.
  if (!LoadEvents(stream, m_Events) || !record::ReadInt(stream, level)) return false;
  m_uLevel = static_cast<uint32_t>(level);
  return true;
}

}  // namespace yarvo::orvelgameobjects
