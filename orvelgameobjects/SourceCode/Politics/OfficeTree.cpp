/*
 * Holds the offices of a settlement as levels with offices below them and runs the votes that fill
 * them. Init builds the tree from the "Offices" table; commands then apply, remove or ask for
 * re-election. Every five minutes a ping ends a finished poll, moves a due event from a level to
 * the running queue and, when no poll is running, starts one from the front. An event belongs to
 * the list it is in until its poll has started. The rest answers lookups, fills the HUD and keeps
 * the servants tied to offices.
 */
#include "orvelgameobjects/OfficeTree.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "../World/RecordBounds.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OfficeCommand.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/PollController.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/TreeData.h"
#include "playcore/FilterManager.h"
#include "playcore/TextSystem.h"
#include "services/Database.h"
#include "services/Variant.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_OfficeTree, playcore::cl_SimObject, 1)

// ---- office tree

namespace {
// Servant kinds beyond this make a record damaged: a town has a handful.
constexpr int kMaxServantEntries = 4096;
constexpr int kMaxServantNameBytes = 256;
constexpr int kEpicLevel = 6;
constexpr int kHeritableOfficeType = 36;
constexpr float kIncomePerLevel = 250.0f;

char const* const kFalseSettlement = "@L_FILTER_OFFICE_FALSE_SETTLEMENT_+0@TFalscher Wohnort";
char const* const kNotFree = "@L_FILTER_OFFICE_NOT_FREE_+0@TNicht Frei";
char const* const kBanned = "@L_ONSCREENHELP_9_ACTION_IMPACT_banned_NAME_+0";
char const* const kFull = "@L_FILTER_OFFICE_APPLICANTS_FULL_+0@TZu viele Bewerber";
char const* const kNotEpic =
    "@L_FILTER_OFFICE_NOT_ALLOWED_FOR_EPIC_OFFICE_+0@TNicht berechtigt f\xC3\xBCr h\xC3\xB6here "
    "\xC3\x84mter";
char const* const kTooHigh = "@L_FILTER_OFFICE_LEVEL_TO_HIGH_+0@TZu hohe Amtsebene";

// Stores the refusal unless an earlier step stored one.
void RefuseOnce(char const* text) {
  kernel::cl_String const& stored = playcore::cl_FilterManager::GetErrorMessage();
  if (stored.IsEmpty()) playcore::cl_FilterManager::SetErrorMessage(text);
}

// An unknown impact name counts as 0, so a ban that cannot be looked up does not bar the sim.
float ImpactOf(cl_Sim& sim, char const* name) {
  int const id = playcore::lookup::impact::Name2ID(name);
  return id >= 0 ? sim.GetImpact(static_cast<uint32_t>(id)) : 0.0f;
}

// The text of a source into `out`.
void AppendText(kernel::cl_UnicodeString& out, char const* source,
                services::cl_Variant const& p1 = services::cl_Variant(),
                services::cl_Variant const& p2 = services::cl_Variant(),
                services::cl_Variant const& p3 = services::cl_Variant()) {
  // Without a text system an empty text is added, so the tooltip loses words but keeps its line
  // breaks.
  playcore::cl_TextSystem* texts = playcore::cl_TextSystem::GetInstance();
  kernel::cl_UnicodeString text;
  if (texts) texts->MakeText(text, source, nullptr, p1, p2, p3);
  out += text;
}
}  // namespace

cl_OfficeTree::cl_OfficeTree() = default;
// The running queue owns its events, which the levels gave up in StartEvents.
cl_OfficeTree::~cl_OfficeTree() { cl_OfficeLevel::ClearEvents(m_RunningEvents); }

cl_PollController* cl_OfficeTree::GetCurrentPoll() const { return m_spCurrentPoll.Get(); }

bool cl_OfficeTree::Init(playcore::cl_SimWorld* world,
                         kernel::cl_PropertyHolder const* properties) {
  cl_SimObject::Init(world, properties);
  services::cl_Database* database = services::cl_Database::GetInstance();
  services::cl_Table const* table = database ? database->GetTable("Offices") : nullptr;
  if (!table || !world) return false;
  int settlementID = 0;
  // The settlement must come in the properties as an object ID; the tree is not built without one.
  if (properties) properties->GetValueInt("Settlement", settlementID);
  if (settlementID == -1) return false;
  auto* settlement = yarvo::DynamicCast<cl_Settlement>(world->GetObjectByID(settlementID));
  if (!settlement) return false;
  m_pSettlement = settlement;
  m_uMaxOfficeLevel = 0;
  int const townLevel = settlement->GetCityLevel();
  for (services::cl_Record const* row = table->GetNextRecord(-1); row;
       row = table->GetNextRecord(row->GetID())) {
    // A tree has just the offices of its town's present level; rows for other town levels are
    // passed over.
    if (row->GetInt("settlementlevel") != townLevel) continue;
    int const level = row->GetInt("level");
    // A level number is a child index: a row outside the tree's few levels is no office.
    if (level < 0 || level > kMaxLevelNumber) continue;
    // Levels are made when the first row needs them, so the rows may come in any order and a level
    // without rows stays absent. The walks over levels therefore test for null.
    auto* officeLevel = yarvo::DynamicCast<cl_OfficeLevel>(GetChildAt(level));
    if (!officeLevel) {
      officeLevel = new cl_OfficeLevel();
      char name[32];
      std::snprintf(name, sizeof(name), "Level %i", level);
      officeLevel->SetName(name);
      officeLevel->SetOfficeLevel(static_cast<unsigned>(level));
      SetChildAt(officeLevel, level);
      // The highest level made so far is the upper end of the later walks. It does not promise
      // that the levels below it exist.
      if (static_cast<unsigned>(level) > m_uMaxOfficeLevel)
        m_uMaxOfficeLevel = static_cast<unsigned>(level);
    }
    auto* office = yarvo::DynamicCast<cl_Office>(world->CreateNewObject("cl_Office", nullptr));
    if (!office) continue;
    office->SetTree(this);
    officeLevel->AddOffice(*office);
    office->SetLevel(static_cast<unsigned>(level));
    office->SetIncome(static_cast<unsigned>(row->GetInt("income")));
    office->SetSettlementLevel(static_cast<unsigned>(townLevel));
    // The type is the row ID. It must be set before InitPrivileges, which finds the script by it.
    office->SetType(static_cast<unsigned>(row->GetID()));
    office->InitPrivileges();
    if (char const* voters = row->GetString("voters")) {
      char* end = nullptr;
      // strtol sets `end` to its start when it finds no number, which ends the loop. "12 15" adds
      // 12 and 15; "12,15" adds 12 and stops at the comma.
      for (long id = std::strtol(voters, &end, 10); end != voters;
           id = std::strtol(voters, &end, 10)) {
        office->AddVoterOfficeID(static_cast<int>(id));
        voters = end;
      }
    }
  }
  return true;
}

cl_OfficeLevel* cl_OfficeTree::GetOfficeLevel(unsigned level) {
  // A negative level cast to unsigned is very large and is refused here too.
  if (level > static_cast<unsigned>(kMaxLevelNumber)) return nullptr;
  return yarvo::DynamicCast<cl_OfficeLevel>(GetChildAt(static_cast<int>(level)));
}

cl_Office* cl_OfficeTree::GetOffice(unsigned level, unsigned index) {
  cl_OfficeLevel* officeLevel = GetOfficeLevel(level);
  return officeLevel ? officeLevel->GetOffice(index) : nullptr;
}

// The ID is the row of the "Offices" table, which the office keeps as its type, and not its object
// ID. The walk goes from the lowest level up.
cl_Office* cl_OfficeTree::GetOfficeByID(unsigned typeID) {
  for (unsigned level = 0; level <= m_uMaxOfficeLevel; ++level) {
    cl_OfficeLevel* officeLevel = GetOfficeLevel(level);
    for (unsigned index = 0; officeLevel && index < officeLevel->GetOfficeCnt(); ++index) {
      cl_Office* office = officeLevel->GetOffice(index);
      if (office && office->GetType() == typeID) return office;
    }
  }
  return nullptr;
}

bool cl_OfficeTree::GetOfficeLabel(unsigned level, unsigned index, kernel::cl_String& label,
                                   bool maleForm) {
  cl_Office* office = GetOffice(level, index);
  if (!office) return false;
  office->GetTitleLabel(label, maleForm);
  return true;
}

// Tells the HUD's filter what a sim may do with an office, as a sum of flags, and leaves the
// reason for a refusal in the filter's error message. A result without kMayApply means he may not
// apply. Nothing is charged or changed in the office.
unsigned cl_OfficeTree::GetOfficeAccessRight(unsigned level, unsigned index, cl_Sim& sim) {
  cl_Office* office = GetOffice(level, index);
  if (!office) return 0;
  // Wrong town, a held office of this type and a ban end the matter at once with 0, before a flag
  // is added.
  if (sim.GetSettlement() != m_pSettlement) {
    playcore::cl_FilterManager::SetErrorMessage(kFalseSettlement);
    return 0;
  }
  if (office->GetType() == kHeritableOfficeType && office->GetHolderID() != 0) {
    playcore::cl_FilterManager::SetErrorMessage(kNotFree);
    return 0;
  }
  if (ImpactOf(sim, "prebanned") > 0.0f || ImpactOf(sim, "banned") > 0.0f) {
    playcore::cl_FilterManager::SetErrorMessage(kBanned);
    return 0;
  }
  // A full list takes away the right to apply but not the other flags, so the function goes on.
  // RefuseOnce then keeps this first message.
  bool room = true;
  if (office->GetApplicantCnt() >= cl_Office::kMaxApplicants) {
    playcore::cl_FilterManager::SetErrorMessage(kFull);
    room = false;
  }
  unsigned const maxHeld = static_cast<unsigned>(sim.GetMaxOfficeLevel());
  unsigned result = 0;
  unsigned limit = 0;
  if (sim.HasOffice()) {
    // True for levels up to the highest he may hold: with maxHeld 3, level 3 gets the flag and
    // level 4 does not.
    result = maxHeld + 1 > level ? kNotAboveHeld : 0;
    if (level >= static_cast<unsigned>(kEpicLevel)) {
      if (sim.CanApplyForEpicOffice(static_cast<int>(level)) && room) return result + kMayApply;
      RefuseOnce(kNotEpic);
      return result;
    }
    // Holding an office opens the levels below the epic ones, so the limit is set above the
    // highest level of the tree.
    limit = m_uMaxOfficeLevel + 1;
  } else if (level == 1) {
    result = kFirstOffice;
    limit = maxHeld;
  } else if (level >= static_cast<unsigned>(kEpicLevel)) {
    if (sim.CanApplyForEpicOffice(static_cast<int>(level))) return kMayApply;
    RefuseOnce(kNotEpic);
    return 0;
  } else {
    // Without an office the limit is what he may hold: with maxHeld 2, level 3 is refused as too
    // high.
    limit = maxHeld;
  }
  // Level 1 is open whatever the limit, so that a sim with maxHeld 0 can begin.
  if ((level <= limit || level == 1) && room) return result + kMayApply;
  RefuseOnce(kTooHigh);
  return result;
}

// Finds the first office the sim applies for, lowest level first. `level` and `index` are written
// on a hit and otherwise left alone.
bool cl_OfficeTree::AppliesForOffice(cl_Sim& sim, unsigned& level, unsigned& index) {
  for (unsigned l = 0; l <= m_uMaxOfficeLevel; ++l) {
    cl_OfficeLevel* officeLevel = GetOfficeLevel(l);
    for (unsigned i = 0; officeLevel && i < officeLevel->GetOfficeCnt(); ++i) {
      cl_Office* office = officeLevel->GetOffice(i);
      for (int a = 0; office && a < office->GetApplicantCnt(); ++a) {
        if (office->GetApplicant(a) != sim.GetID()) continue;
        level = l;
        index = i;
        return true;
      }
    }
  }
  return false;
}

bool cl_OfficeTree::ApplyForOffice(unsigned level, unsigned index, cl_Sim& sim) {
  // A holder is turned away here, before the level could charge him the fee.
  if (level > m_uMaxOfficeLevel || sim.HasOffice()) return false;
  cl_OfficeLevel* officeLevel = GetOfficeLevel(level);
  return officeLevel && officeLevel->ApplyForOffice(index, sim);
}

bool cl_OfficeTree::RemoveFromOffice(unsigned level, unsigned index, cl_Sim* /*sim*/) {
  if (level > m_uMaxOfficeLevel) return false;
  cl_Office* office = GetOffice(level, index);
  if (!office) return false;
  auto* holder = m_pWorld
                     ? yarvo::DynamicCast<cl_Sim>(m_pWorld->GetObjectByID(office->GetHolderID()))
                     : nullptr;
  // The removal goes through the holder's own SetOffice and not through the office.
  if (holder) holder->SetOffice(nullptr, true);
  // A vacant office also counts as success; false means there is no such office.
  return true;
}

bool cl_OfficeTree::ReelectOffice(unsigned level, unsigned index, cl_Sim& sim) {
  if (level > m_uMaxOfficeLevel) return false;
  cl_OfficeLevel* officeLevel = GetOfficeLevel(level);
  return officeLevel && officeLevel->ReelectOffice(index, sim);
}

bool cl_OfficeTree::ProcessCommand(playcore::cl_SimCommand& command) {
  // The exact type test is what makes the static_cast below valid. Other commands go to the base
  // class.
  if (!cl_Root::IsExactKindOf(command.GetCreateStruct(), &cl_OfficeCommand::m_cs))
    return cl_SimObject::ProcessCommand(command);
  auto& order = static_cast<cl_OfficeCommand&>(command);
  auto* sim =
      m_pWorld ? yarvo::DynamicCast<cl_Sim>(m_pWorld->GetObjectByID(order.m_iSimID)) : nullptr;
  // The sim may be gone by the time the command is processed. The command is still used up, and
  // its outcome is not reported.
  if (!sim) return true;
  switch (order.m_iType) {
    case cl_OfficeCommand::EN_APPLY:
      ApplyForOffice(order.m_uLevel, order.m_uIndex, *sim);
      break;
    case cl_OfficeCommand::EN_REMOVE:
      RemoveFromOffice(order.m_uLevel, order.m_uIndex, sim);
      break;
    case cl_OfficeCommand::EN_REELECT:
      ReelectOffice(order.m_uLevel, order.m_uIndex, *sim);
      break;
    default:
      break;
  }
  return true;
}

// ---- the day's income and the event queue

void cl_OfficeTree::Ping5Minutes() {
  auto* world = yarvo::DynamicCast<cl_OrvelWorld>(m_pWorld);
  if (!world) return;
  cl_OrvelTime const& now = world->GetTime();
  // Income is paid at the last five-minute step of the day. A ping that skipped 23:55 would pay
  // nothing that day.
  if (now.Hour() == 23 && now.Minute() == 55) {
    for (unsigned level = 0; level <= m_uMaxOfficeLevel; ++level) {
      cl_OfficeLevel* officeLevel = GetOfficeLevel(level);
      for (unsigned index = 0; officeLevel && index < officeLevel->GetOfficeCnt(); ++index) {
        cl_Office* office = officeLevel->GetOffice(index);
        if (!office || office->GetHolderID() == -1) continue;
        auto* holder = yarvo::DynamicCast<cl_Sim>(world->GetObjectByID(office->GetHolderID()));
        // The pay follows the level number: level 3 earns 750 and level 0 nothing. GenerateTooltip
        // shows the same sum.
        if (holder)
          holder->CreditMoney(static_cast<float>(static_cast<int>(level * kIncomePerLevel)),
                              "OfficeIncome");
      }
    }
  }
  // One poll runs at a time: a finished one ends before the queue moves on.
  EndFinishedPoll();
  // Runs after the finished poll is gone and before the queue is read, so an event that falls due
  // now can start its poll in the same ping.
  StartEvents();
  if (!m_spCurrentPoll && !m_RunningEvents.empty()) CreateNewEvent(m_RunningEvents.front());
}

void cl_OfficeTree::EndFinishedPoll() {
  if (!m_spCurrentPoll || !m_spCurrentPoll->GetFinished()) return;
  // The local pointer keeps the poll alive through EndEvent and DetachObject. The member is
  // cleared first, so code run by EndEvent sees no current poll.
  cl_SmartPointer<cl_PollController> poll = m_spCurrentPoll;
  m_spCurrentPoll = nullptr;
  poll->EndEvent();
  if (m_pWorld) m_pWorld->DetachObject(*poll);
}

// Takes an event through two stages: the first ping that sees it sets a time one hour ahead, and a
// later one moves it to the running queue.
void cl_OfficeTree::StartEvents() {
  auto* world = yarvo::DynamicCast<cl_OrvelWorld>(m_pWorld);
  if (!world) return;
  cl_OrvelTime const& now = world->GetTime();
  for (unsigned level = 0; level <= m_uMaxOfficeLevel; ++level) {
    cl_OfficeLevel* officeLevel = GetOfficeLevel(level);
    if (!officeLevel) continue;
    std::vector<cl_OfficeLevel::st_OfficeLevelEvent*>& events = officeLevel->GetEvents();
    for (size_t i = 0; i < events.size(); ++i) {
      cl_OfficeLevel::st_OfficeLevelEvent* event = events[i];
      if (!event) continue;
      if (!event->started) {
        event->started = true;
        event->time.Set(now.Round(), now.Hour() + 1, now.Minute());
        continue;
      }
      // The time must have passed, not just been reached: an event first seen at 10:00 is set to
      // 11:00 and moves at 11:05.
      if (event->time < now) {
        // Ownership passes to the running queue. The last entry fills the gap, so the order of a
        // level's events is not kept.
        events[i] = events.back();
        events.pop_back();
        m_RunningEvents.push_back(event);
        // One event moves per ping. Returning also avoids passing over the entry just put in its
        // place.
        return;
      }
    }
  }
}

// Builds the poll for one event, starts it and frees the event. The poll's settings must be
// complete before StartEvent, and the event must live until its level and index have been handed
// over.
void cl_OfficeTree::CreateNewEvent(cl_OfficeLevel::st_OfficeLevelEvent* event) {
  if (!event || !m_pWorld) return;
  bool const reelection = event->type == 1;
  cl_SmartPointer<cl_PollController> poll =
      yarvo::DynamicCast<cl_PollController>(static_cast<cl_Root*>(m_pWorld->CreateNewObject(
          reelection ? "cl_ReelectionController" : "cl_ElectionController", nullptr)));
  m_spCurrentPoll = poll;
  // If no poll could be made the event stays in the queue, and the next ping tries again.
  if (!poll) return;
  cl_Office* office = GetOffice(event->level, event->officeIndex);
  // The voters are the holders of the level below; level 0 is voted by level 1.
  auto const addVoters = [this, &poll, event]() {
    unsigned const voterLevel = event->level == 0 ? 1 : event->level - 1;
    cl_OfficeLevel* level = voterLevel <= m_uMaxOfficeLevel ? GetOfficeLevel(voterLevel) : nullptr;
    for (unsigned i = 0; level && i < level->GetOfficeCnt(); ++i) {
      cl_Office* voter = level->GetOffice(i);
      if (!voter || voter->GetHolderID() == 0) continue;
      // A voter is entered as a participant too, but just when AddVoter took him.
      if (poll->AddVoter(voter->GetHolderID(), 1)) poll->AddParticipant(voter->GetHolderID());
    }
  };
  if (office) {
    // Keeps new applications out while the vote runs, since cl_OfficeLevel refuses a blocked
    // office.
    office->SetBlocked(true);
    if (!reelection) {
      for (int a = 0; a < office->GetApplicantCnt(); ++a) {
        // The result names the participant about to be added. Two applicants give results 0 and 1
        // for participants 0 and 1, which is why the voters are added afterwards.
        poll->AddResult(static_cast<unsigned>(poll->GetParticipantCnt()));
        poll->AddParticipant(office->GetApplicant(a));
      }
      // The poll holds the applicants now, so the list starts empty for the next vote.
      office->ClearApplicants();
      addVoters();
      poll->SetPollType(cl_PollController::EN_POLL_ELECTION);
    } else {
      // A re-election has two fixed outcomes, so the results do not point at applicants.
      poll->AddResult(0);
      poll->AddResult(1);
      addVoters();
      // The cast holds because the same flag chose the class name above.
      auto* reelect = static_cast<cl_ReelectionController*>(poll.Get());
      reelect->SetInitiatorID(static_cast<int>(event->simID));
      reelect->SetHolderID(office->GetHolderID());
      poll->AddParticipant(static_cast<int>(event->simID));
      poll->SetPollType(cl_PollController::EN_POLL_REELECTION);
    }
  }
  poll->SetTree(this);
  poll->SetOfficeID(event->officeIndex);
  poll->SetOfficeLevel(event->level);
  poll->StartEvent();
  // The event is searched by pointer, since it need not be at a known place. The last entry takes
  // its place, which may change the order of waiting polls.
  for (size_t i = 0; i < m_RunningEvents.size(); ++i) {
    if (m_RunningEvents[i] != event) continue;
    m_RunningEvents[i] = m_RunningEvents.back();
    m_RunningEvents.pop_back();
    delete event;
    break;
  }
}

// ---- the HUD's texts and tree

void cl_OfficeTree::GenerateTooltip(kernel::cl_UnicodeString& out, cl_Office* office, int level,
                                    int index) {
  if (!office) return;
  kernel::cl_String label;
  GetOfficeLabel(static_cast<unsigned>(level), static_cast<unsigned>(index), label, true);
  bool const held = office->GetHolderID() != 0;
  // The fee is shown unless a held office is of level 7 or above. A vacant office of level 2 shows
  // 500 and a held one 750.
  if (level < 7 || !held) {
    out = kernel::cl_UnicodeString();
    AppendText(out, "@LOffice_Charge@T%1l, %2n Bewerber $N Bewerben f\xC3\xBCr %3t.",
               services::cl_Variant(label.GetBuffer()),
               services::cl_Variant(office->GetApplicantCnt()),
               services::cl_Variant(cl_Office::GetChargeCost(level, held)));
  } else if (level == 7) {
    out = kernel::cl_UnicodeString();
    AppendText(out, "@L%1l", services::cl_Variant(label.GetBuffer()));
  }
  out += kernel::cl_UnicodeString("\n");
  AppendText(out, "@L$1Tincome %1t gold",
             services::cl_Variant(static_cast<int>(static_cast<float>(level) * kIncomePerLevel)));
  out += kernel::cl_UnicodeString("\n");
  AppendText(out, "@L_VOTERS@TWahlberechtigte:");
  for (int32_t id : office->GetVoterOfficeIDs()) {
    // Voter offices are given by row ID. One that this town's tree lacks is left out of the list.
    cl_Office* voter = GetOfficeByID(static_cast<unsigned>(id));
    if (!voter) continue;
    kernel::cl_String voterLabel;
    voter->GetTitleLabel(voterLabel, true);
    out += kernel::cl_UnicodeString("\n");
    AppendText(out, voterLabel.GetBuffer());
  }
  out += kernel::cl_UnicodeString("\n");
  AppendText(out, level < kEpicLevel ? "_BUILDING_Residence2_REQUIREMENTS_+0"
                                     : "_BUILDING_Residence4_REQUIREMENTS_+0");
  if (office->GetNumPrivileges() > 0) {
    out += kernel::cl_UnicodeString("\n");
    AppendText(out, "@LPrivileges:");
    for (int i = 0; i < office->GetNumPrivileges(); ++i) {
      char privilege[128];
      // A very long name is cut to the buffer, and snprintf still ends the text with a zero. The
      // temporary string lives until the call is over.
      std::snprintf(privilege, sizeof(privilege), "@L_MEASURE_%s_NAME_+0",
                    office->GetPrivilegeName(i).GetBuffer());
      out += kernel::cl_UnicodeString("\n- ");
      AppendText(out, privilege);
    }
  } else {
    out += kernel::cl_UnicodeString("\n");
    AppendText(out, "@LNoPrivileges");
  }
}

void cl_OfficeTree::UpdateGUIOfficeTree(cl_TreeRoot& root) {
  for (unsigned level = 0; level <= m_uMaxOfficeLevel; ++level) {
    cl_OfficeLevel* officeLevel = GetOfficeLevel(level);
    if (!officeLevel) continue;
    // Planes count from the top: with a highest level of 7, level 7 is plane 0 and level 0 is
    // plane 7.
    int const planeIndex = static_cast<int>(m_uMaxOfficeLevel - level);
    cl_PlaneNode* plane = root.GetPlane(planeIndex);
    if (!plane) {
      plane = new cl_PlaneNode();
      root.RegisterPlane(*plane, planeIndex);
      // The plane is fetched again to make sure that it was registered at this index before nodes
      // are added.
      plane = root.GetPlane(planeIndex);
      if (!plane) continue;
    }
    // The plane of the level below lies one index further up: its nodes are the ones linked.
    cl_PlaneNode* below = level > 0 ? root.GetPlane(planeIndex + 1) : nullptr;
    for (unsigned index = 0; index < officeLevel->GetOfficeCnt(); ++index) {
      cl_Office* office = officeLevel->GetOffice(index);
      cl_SmartPointer<cl_TreeNode> node = new cl_TreeNode();
      node->SetText(kernel::cl_UnicodeString("Test"));
      node->SetTextAlignment(4);
      node->SetTextPosition(3);
      if (office && office->GetHolderID() != 0) node->SetGameObjectIconID(office->GetHolderID());
      // Index and level are stored in the node so that a click can be led back to the office.
      node->SetGamelogicId(static_cast<int>(index));
      node->SetGamelogicType(static_cast<int>(level));
      plane->RegisterNode(*node);
      if (below && below->GetNodeCnt() > 0) {
        // Works because levels are filled from the lowest up. An office beyond the end of the
        // lower plane links to its last node: index 3 over two nodes links to node 1.
        int const at = std::min(static_cast<int>(index), below->GetNodeCnt() - 1);
        if (cl_TreeNode* lower = below->GetNode(at)) node->AddNodeLink(*lower);
      }
    }
  }
}

// ---- record

bool cl_OfficeTree::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_SimObject::CollectObjects(stream)) return false;
  // The current poll is collected here because Save writes a link to it.
  if (m_spCurrentPoll) m_spCurrentPoll->CollectObjects(stream);
  return true;
}

bool cl_OfficeTree::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_SimObject::Save(stream)) return false;
  stream << static_cast<int32_t>(m_uMaxOfficeLevel);
  // The running queue uses the level's event layout. The events still waiting are saved with their
  // levels.
  cl_OfficeLevel::SaveEvents(stream, m_RunningEvents);
  stream.WriteLinkID(m_spCurrentPoll.Get());
  stream.WriteLinkID(m_pSettlement);
  // The layout of the version the stream announces: the first had no servants.
  if (stream.GetClassVersion(m_cs) == 0) return true;
  stream << static_cast<int32_t>(m_OfficeServants.size());
  for (st_Entry const& entry : m_OfficeServants) {
    stream << static_cast<uint32_t>(entry.officeID) << entry.name
           << static_cast<int32_t>(entry.count) << static_cast<int32_t>(entry.group);
  }
  return true;
}

bool cl_OfficeTree::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_SimObject::Load(stream)) return false;
  int32_t maxLevel = 0;
  // The highest level bounds the walks over the tree, so a damaged value must not get through.
  if (!record::ReadInt(stream, maxLevel) || maxLevel < 0 || maxLevel > kMaxLevelNumber)
    return false;
  if (!cl_OfficeLevel::LoadEvents(stream, m_RunningEvents)) return false;
  // Passes over the poll link and the settlement link; LinkObjects resolves them.
  if (!record::ReadLink(stream) || !record::ReadLink(stream)) return false;
  std::vector<st_Entry> servants;
  if (stream.GetClassVersion(m_cs) != 0) {
    int32_t count = 0;
    // Asks for 16 bytes per entry before the loop, so a count larger than the record can hold is
    // refused early.
    if (!record::ReadInt(stream, count) || count < 0 || count > kMaxServantEntries ||
        !record::Holds(stream, count, 16)) {
      return false;
    }
    for (int32_t i = 0; i < count; ++i) {
      st_Entry entry;
      int32_t officeID = 0, number = 0, group = 0;
      if (!record::ReadInt(stream, officeID) ||
          !record::ReadText(stream, entry.name, kMaxServantNameBytes) ||
          !record::ReadInt(stream, number) || !record::ReadInt(stream, group)) {
        return false;
      }
      entry.officeID = officeID;
      entry.count = static_cast<uint32_t>(number);
      entry.group = static_cast<uint32_t>(group);
      servants.push_back(std::move(entry));
    }
  }
  // Level and servants are assigned at the end. A record of version 0 has no servants and leaves
  // the list empty.
  m_uMaxOfficeLevel = static_cast<uint32_t>(maxLevel);
  m_OfficeServants = std::move(servants);
  return true;
}

bool cl_OfficeTree::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_SimObject::LinkObjects(stream)) return false;
  // Poll first, settlement second: the order in which Save wrote the links.
  m_spCurrentPoll = yarvo::DynamicCast<cl_PollController>(stream.LinkSerializeable());
  m_pSettlement = yarvo::DynamicCast<cl_Settlement>(stream.LinkSerializeable());
  return true;
}

// Matches the "officetype" column, not the row ID that GetOfficeByID uses. If several offices
// share it, the one on the lowest level is returned.
cl_Office* cl_OfficeTree::GetOfficeByOfficeType(int type) {
  services::cl_Database* database = services::cl_Database::GetInstance();
  if (!database) return nullptr;
  for (unsigned level = 0; level <= m_uMaxOfficeLevel; ++level) {
    cl_OfficeLevel* officeLevel = GetOfficeLevel(level);
    for (unsigned index = 0; officeLevel && index < officeLevel->GetOfficeCnt(); ++index) {
      cl_Office* office = officeLevel->GetOffice(index);
      if (office && database->GetRecordInt("Offices", static_cast<int>(office->GetType()),
                                           "officetype", -1) == type)
        return office;
    }
  }
  return nullptr;
}

// Gives the first office with the privilege from the lowest level up. The privileges must have
// been set by InitPrivileges before this can find them.
cl_Office* cl_OfficeTree::GetOfficeByPrivilege(char const* name) {
  if (!name) return nullptr;
  for (unsigned level = 0; level <= m_uMaxOfficeLevel; ++level) {
    cl_OfficeLevel* officeLevel = GetOfficeLevel(level);
    for (unsigned index = 0; officeLevel && index < officeLevel->GetOfficeCnt(); ++index) {
      cl_Office* office = officeLevel->GetOffice(index);
      for (int i = 0; office && i < office->GetNumPrivileges(); ++i) {
        if (office->GetPrivilegeName(i) == name) return office;
      }
    }
  }
  return nullptr;
}

// Takes the sim off the list of every office in the tree. ID 0 means nobody and is ignored.
void cl_OfficeTree::RemoveApplicant(int simID) {
  if (simID == 0) return;
  for (unsigned level = 0; level <= m_uMaxOfficeLevel; ++level) {
    cl_OfficeLevel* officeLevel = GetOfficeLevel(level);
    for (unsigned index = 0; officeLevel && index < officeLevel->GetOfficeCnt(); ++index) {
      if (cl_Office* office = officeLevel->GetOffice(index)) office->RemoveApplicant(simID);
    }
  }
}

void cl_OfficeTree::ProcessOfficeHolderChanges(cl_Office* office, cl_Sim* newHolder) {
  if (!office || !m_pSettlement) return;
  for (st_Entry const& entry : m_OfficeServants) {
    // Servants are tied to the office's object ID here, unlike the voters, which go by row ID. A
    // null holder is passed on as it is.
    if (entry.officeID == office->GetID())
      m_pSettlement->SetOfficeServantCommander(entry.group, entry.name.GetBuffer(), newHolder);
  }
}

// Entries are told apart by name alone, and a null name counts as the empty one. The function
// returns true in both branches.
bool cl_OfficeTree::SetOfficeServants(int officeID, char const* name, unsigned count,
                                      unsigned group) {
  char const* const kind = name ? name : "";
  for (st_Entry& entry : m_OfficeServants) {
    char const* const own = entry.name.GetBuffer();
    if (std::strcmp(own ? own : "", kind) != 0) continue;
    // The number can grow but not shrink: 3 followed by 2 stays 3. The last caller's office takes
    // the servants over, while the group stays that of the first call.
    entry.count = std::max(entry.count, static_cast<uint32_t>(count));
    entry.officeID = officeID;
    return true;
  }
  m_OfficeServants.push_back(st_Entry{officeID, kernel::cl_String(kind), count, group});
  return true;
}

// Lets a caller walk the list by raising `index` until false comes back. `name` points into the
// stored entry, so it should not be kept across a change to the list.
bool cl_OfficeTree::GetOfficeServantInfo(unsigned index, unsigned& count, char const*& name,
                                         unsigned& group, int& officeID) const {
  if (index >= m_OfficeServants.size()) return false;
  st_Entry const& entry = m_OfficeServants[index];
  count = entry.count;
  name = entry.name.GetBuffer();
  group = entry.group;
  officeID = entry.officeID;
  return true;
}

// The values differ by kind and do not depend on an office; an unknown kind gives 0.
int cl_OfficeTree::GetMinOfficePrivilege(en_OfficePrivilege privilege) {
  switch (privilege) {
    case EN_OFFICE_PRIVILEGE_KIND1:
      return 1;
    case EN_OFFICE_PRIVILEGE_KIND2:
      return 100;
    default:
      return 0;
  }
}

int cl_OfficeTree::GetOfficePrivilege(unsigned level, unsigned /*index*/,
                                      en_OfficePrivilege privilege) const {
  // Counts the distance from the top level. Both numbers are made signed first, since an unsigned
  // difference would wrap for a level above the highest.
  int const rank = static_cast<int>(m_uMaxOfficeLevel) - static_cast<int>(level);
  switch (privilege) {
    case EN_OFFICE_PRIVILEGE_KIND1:
      // With a highest level of 7, level 7 gives 1 here and 2 for the second kind, while level 5
      // gives 3 and 4. The lower bound keeps the result at 1 for a level above the top.
      return std::max(rank + 1, 1);
    case EN_OFFICE_PRIVILEGE_KIND2:
      return std::max(rank + 2, 1);
    default:
      return -1;
  }
}

}  // namespace yarvo::orvelgameobjects
