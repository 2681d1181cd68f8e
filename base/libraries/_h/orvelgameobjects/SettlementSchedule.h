// A town's calendar: dated town events (a trial, a festival) that each play a cutscene when
// their hour comes. The settlement makes its schedule and holds it; the schedule holds its
// events as children, dates each on the first free day at an hour and hands it to the world's
// timer, which fires it even after the schedule has dropped it two hours before it is due.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/String.h"
#include "kernel/UnicodeString.h"
#include "kernel/WeakPointer.h"
#include "orvelgameobjects/Cutscene.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelTime.h"

namespace yarvo::orvelgameobjects {

class cl_OrvelWorld;
class cl_Settlement;
class cl_SettlementSchedule;

class cl_SettlementEvent : public cl_OrvelObject {
  YARVO_DECLARE_CLASS()

 public:
  cl_SettlementEvent();
  ~cl_SettlementEvent() override;
  char const* NameOfClass() const override { return "cl_SettlementEvent"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelObject"; }

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  // Before version 3 the text was an 8-bit string, which is read and dropped; a damaged record
  // fails whole.
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;
  // Lets go of the cutscene; true.
  bool CleanUp() override;
  // The world's timer says the event's hour has come: the cutscene's scheduled event of the
  // stored name runs. True whatever happens.
  bool ProcessDirectCommand(playcore::cl_Command& command) override;

  void SetCutscene(cl_Cutscene* cutscene, kernel::cl_String const& eventName);
  cl_Cutscene* GetCutscene() const { return m_Cutscene.Get(); }
  kernel::cl_String const& GetCutsceneEvent() const { return m_CutsceneEvent; }
  cl_OrvelTime const& GetDate() const { return m_Date; }
  void SetDate(cl_OrvelTime const& date) { m_Date = date; }
  cl_SettlementSchedule* GetSchedule() const { return m_Schedule.Get(); }
  void SetSchedule(cl_SettlementSchedule* schedule) { m_Schedule = schedule; }
  kernel::cl_UnicodeString const& GetText() const { return m_Text; }
  void SetText(kernel::cl_UnicodeString const& text) { m_Text = text; }

 private:
  cl_OrvelTime m_Date;  // total 0: not dated yet
  cl_WeakPointer<cl_SettlementSchedule> m_Schedule;
  cl_WeakPointer<cl_Cutscene> m_Cutscene;
  kernel::cl_String m_CutsceneEvent;
  kernel::cl_UnicodeString m_Text;
  // Kept in the record; nothing fills them.
  std::vector<int32_t> m_Reserved1;
  std::vector<int32_t> m_Reserved2;
  std::vector<int32_t> m_Reserved3;
  bool m_bLinksRead = false;  // Load read the two links; LinkObjects resolves them
};

class cl_SettlementSchedule : public cl_OrvelObject {
  YARVO_DECLARE_CLASS()

 public:
  // Passes of the free-day search before a schedule gives up.
  static constexpr int kMaxSearchPasses = 1000;

  cl_SettlementSchedule();
  ~cl_SettlementSchedule() override;
  char const* NameOfClass() const override { return "cl_SettlementSchedule"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelObject"; }

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  // Reads nothing from worlds before version 23 or schedules before version 2; a damaged
  // record fails whole.
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;
  // Drops the events that are due within two hours; the world's timer still fires them.
  void Ping5Minutes() override;
  cl_Settlement const* GetSettlement() const override { return cl_OrvelObject::GetSettlement(); }
  cl_Settlement* GetSettlement() override { return m_Settlement.Get(); }

  // Binds the schedule to its town; the game object's own Init stays as it is.
  using cl_OrvelObject::Init;
  void Init(cl_Settlement* settlement) { m_Settlement = settlement; }
  // The bound settlement's world; null without either.
  cl_OrvelWorld* GetWorld() const;
  int GetNumEvents() const;
  // Null for an index outside the events.
  cl_SettlementEvent* GetEvent(int index) const;
  // "invalid event index" for an index outside the events.
  kernel::cl_UnicodeString GetEventText(int index) const;
  // Dates the event on the first free day at `hourOfDay` at least `leadHours` from now; false
  // without settlement, world or event, or when no day is free.
  bool SetNextPossibleDate(cl_SettlementEvent* event, int hourOfDay, int leadHours);
  // Dates the event at the next of the fixed hours 6, 12 and 18, no earlier than six hours
  // after the next event.
  void SetNextPossibleDate(cl_SettlementEvent* event);
  // Dates the event and hands it to the world's timer; a failure is logged.
  void ScheduleEvent(cl_SettlementEvent* event, int hourOfDay, int leadHours);
  // Whole hours until the slot that SetNextPossibleDate would choose; 0 without a world.
  int GetTimeToNextDate(int hourOfDay, int leadHours) const;

  cl_OrvelTime const& GetLastDate() const { return m_LastDate; }
  cl_OrvelTime const& GetNextDate() const { return m_NextDate; }

 private:
  void RecalcNextAndLastDate();

  cl_OrvelTime m_LastDate;
  cl_OrvelTime m_NextDate;
  cl_WeakPointer<cl_Settlement> m_Settlement;
  bool m_bLinkRead = false;  // Load read the settlement's link; LinkObjects resolves it
};

}  // namespace yarvo::orvelgameobjects
