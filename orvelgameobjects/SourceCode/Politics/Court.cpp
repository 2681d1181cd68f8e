/*
 * Runs the trials of a settlement. An accusation command becomes a case in a slot of m_Cases, the
 * case waits for its trial time, a controller polls the judges, and the winning result is carried
 * out on the accused. ProcessCases drives everything after AddCase and has to be called again and
 * again, since one call opens a trial and a later one collects its verdict. Closing a case empties
 * its slot without removing it, so slot numbers stay put. For savegames, Load only notes how many
 * slots there were, and LinkObjects then rebuilds them in the order Save wrote.
 */
#include "orvelgameobjects/Court.h"

#include "../World/RecordBounds.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/CourtCase.h"
#include "orvelgameobjects/CourtCommand.h"
#include "orvelgameobjects/DynastyBasics.h"
#include "orvelgameobjects/HUDEvents.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/SimBasics.h"
#include "orvelgameobjects/SimMemory.h"
#include "playcore/TextSystem.h"
#include "services/Log.h"
#include "services/Variant.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_Court, playcore::cl_SimObject, 0)

namespace {
// The untagged count _LocalMapLoadSize gives back for a damaged stream.
constexpr unsigned kBadCount = 0xFFFFFFFFu;
// What GetResult's caller takes for no winner.
constexpr unsigned kNoSentence = 0xFFFFFFFFu;
// The judges come from these office levels, in this order.
constexpr unsigned kJudgeLevels[] = {1, 0};

// Id 0 stands for "no sim" and gives null without a lookup, as does a missing world, so callers
// need only test the result.
cl_Sim* SimOf(playcore::cl_SimWorld* world, int id) {
  return world && id != 0 ? AsSim(world->GetObjectByID(id)) : nullptr;
}

// A news message for the HUD whose %1 is the sim.
void CourtSendNews(char const* source, int simID) {
  cl_HUDGameEvent event(cl_HUDGameEvent::EN_TYPE_NEWS);
  // Without a text system the event still goes out, only with no text object set here.
  if (playcore::cl_TextSystem* texts = playcore::cl_TextSystem::GetInstance())
    event.m_spObject = texts->MakeText(source, nullptr, services::cl_Variant(simID)).Get();
  event.SendToHud();
}

// Whether every piece of evidence is a deed of the accused that the accuser (through his
// dynasty's memory where he has one) knows of and that has not expired.
bool EvidenceKnown(cl_Sim& accused, cl_Sim& accuser, kernel::cl_Array<int> const& evidence) {
  // The size limit comes first, so an overlong list is refused before any lookup. An empty list
  // passes, even for an accuser without a memory, because the loop then has nothing to reject.
  if (evidence.GetSize() > cl_CourtCommand::kMaxEvidence) return false;
  cl_SimMemory* memory = SimObject(&accuser)->GetMemory();
  for (int id : evidence) {
    if (!memory || !memory->GetEventById(id, SimObject(&accused)->GetID())) return false;
  }
  return true;
}
}  // namespace

cl_Court::cl_Court() = default;
cl_Court::~cl_Court() = default;

bool cl_Court::Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) {
  cl_SimObject::Init(world, properties);
  return true;
}

cl_Settlement* cl_Court::GetSettlement() const { return m_wpSettlement.Get(); }

void cl_Court::SetSettlement(cl_Settlement* settlement) { m_wpSettlement = settlement; }

// Null means either a slot number out of range or a slot whose case has been closed; callers can't
// tell the two apart.
cl_CourtCase* cl_Court::GetCase(int slot) const {
  return slot >= 0 && slot < GetCaseSlotCnt() ? m_Cases[static_cast<size_t>(slot)].Get() : nullptr;
}

bool cl_Court::ProcessCommand(playcore::cl_SimCommand& command) {
  // The test for the exact class makes the static_cast below valid; other commands go to the base
  // class. A court command gets true back even when it is refused or isn't an accusation.
  if (!cl_Root::IsExactKindOf(command.GetCreateStruct(), &cl_CourtCommand::m_cs))
    return cl_SimObject::ProcessCommand(command);
  auto& order = static_cast<cl_CourtCommand&>(command);
  if (order.m_iType != cl_CourtCommand::EN_ACCUSE) return true;
  cl_Sim* accused = SimOf(m_pWorld, order.m_iAccusedID);
  cl_Sim* accuser = SimOf(m_pWorld, order.m_iAccuserID);
  if (!accused || !accuser) return true;
  // Only what the accuser knows the accused did bears witness: anything else would let a
  // player try anyone with any deed, or use up evidence that is not his.
  if (!EvidenceKnown(*accused, *accuser, order.m_Evidence)) {
    services::cl_LogSystem::GetInstance()->LogWarning(
        "@court accusation of sim %d by sim %d refused: the evidence is no deed of the accused the "
        "accuser knows of",
        SimObject(accused)->GetID(), SimObject(accuser)->GetID());
    return true;
  }
  AddCase(accused, accuser, order.m_Evidence);
  return true;
}

// Gathers evidence, severity, judges and trial time into a new case and puts it in a slot. It
// fails only when the world is not a cl_OrvelWorld; a court without a settlement or office tree
// still takes the case, with no judges.
bool cl_Court::AddCase(cl_Sim* accused, cl_Sim* accuser, kernel::cl_Array<int> const& evidence) {
  auto* world = yarvo::DynamicCast<cl_OrvelWorld>(m_pWorld);
  if (!world) return false;
  cl_SmartPointer<cl_CourtCase> courtCase = new cl_CourtCase();
  courtCase->m_iAccusedID = accused ? SimObject(accused)->GetID() : 0;
  courtCase->m_iAccuserID = accuser ? SimObject(accuser)->GetID() : 0;
  courtCase->m_iSeverity = 0;
  if (cl_SimMemory* memory = world->GetMemory()) {
    // The last piece of evidence found decides how grave the case is.
    for (int id : evidence) {
      courtCase->m_Evidence.push_back(id);
      if (st_MemoryEntry* entry = memory->GetEventById(id, 0)) {
        // Severity is the distance of the event's alignment from 50: an alignment of 80 gives 30,
        // one of 20 gives -30. Evidence whose entry or event is missing stays in the list but
        // leaves the severity as it was.
        if (entry->m_spEvent) courtCase->m_iSeverity = entry->m_spEvent->m_Alignment - 50;
      }
    }
  }
  cl_Settlement* town = GetSettlement();
  if (cl_OfficeTree* tree = town ? town->GetOfficeTree() : nullptr) {
    for (unsigned level : kJudgeLevels) {
      cl_OfficeLevel* judges =
          level <= tree->GetMaxOfficeLevel() ? tree->GetOfficeLevel(level) : nullptr;
      for (unsigned i = 0; judges && i < judges->GetOfficeCnt(); ++i) {
        cl_Office* office = judges->GetOffice(i);
        // Vacant offices have holder 0 and supply no judge, and the accused must not judge his own
        // case.
        if (!office || office->GetHolderID() == 0 ||
            office->GetHolderID() == courtCase->m_iAccusedID)
          continue;
        courtCase->m_Judges.push_back(office->GetHolderID());
      }
    }
  }
  // The trial falls one game hour after the accusation; ProcessCases compares against this time.
  courtCase->m_TrialTime = world->GetTime();
  courtCase->m_TrialTime.AddMinutes(cl_OrvelTime::kMinutesPerHour);
  courtCase->m_bStarted = false;
  // Reuses the first empty slot before growing the list: with cases in slots 0 and 2, the next one
  // goes into slot 1.
  for (cl_SmartPointer<cl_CourtCase>& slot : m_Cases) {
    if (!slot) {
      slot = courtCase;
      return true;
    }
  }
  m_Cases.push_back(courtCase);
  return true;
}

void cl_Court::StartCase(cl_CourtCase* courtCase) {
  if (!courtCase || !m_pWorld) return;
  // Set before the controller exists, so ProcessCases never tries to open the same trial twice. If
  // creation fails, the case is left started but without a controller, which is how ProcessCases
  // recognises the failure.
  courtCase->m_bStarted = true;
  cl_SmartPointer<cl_CourtCaseController> trial = yarvo::DynamicCast<cl_CourtCaseController>(
      static_cast<cl_Root*>(m_pWorld->CreateNewObject("cl_CourtCaseController", nullptr)));
  if (!trial) return;
  // ProcessCases later hands the winner's index to GetResult to get one of these values back as
  // the sentence.
  for (unsigned result : kResults) trial->AddResult(result);
  trial->AddParticipant(courtCase->m_iAccusedID);
  trial->AddParticipant(courtCase->m_iAccuserID);
  trial->SetEvidence(courtCase->m_Evidence);
  trial->SetSeverity(courtCase->m_iSeverity);
  for (int32_t judge : courtCase->m_Judges) {
    trial->AddParticipant(judge);
    // A poll has a fixed-vote bit for each of its few voters; judges beyond them only attend.
    trial->AddVoter(judge, 1);
  }
  trial->SetCourt(this);
  trial->SetCourtCase(courtCase);
  trial->SetPollType(cl_PollController::EN_POLL_COURTCASE);
  // Participants, voters, results and the links to court and case are all set before the event
  // starts.
  trial->StartEvent();
  courtCase->SetController(trial);
}

// The caller must pass a slot below m_Cases.size(), as it isn't checked here. An empty slot is
// harmless.
void cl_Court::CloseCase(size_t slot) {
  cl_SmartPointer<cl_CourtCase> courtCase = m_Cases[slot];
  m_Cases[slot] = nullptr;
  if (!courtCase) return;
  cl_SmartPointer<cl_CourtCaseController> trial = courtCase->GetController();
  // Case and controller refer to each other, so both directions are cut before the controller is
  // detached from the world.
  courtCase->SetController(nullptr);
  if (!trial) return;
  trial->SetCourt(nullptr);
  trial->SetCourtCase(nullptr);
  if (m_pWorld) m_pWorld->DetachObject(*trial);
}

void cl_Court::ProcessCases() {
  auto* world = yarvo::DynamicCast<cl_OrvelWorld>(m_pWorld);
  if (!world) return;
  // Going by index is sound because CloseCase only empties a slot and never shifts the others.
  for (size_t slot = 0; slot < m_Cases.size(); ++slot) {
    cl_SmartPointer<cl_CourtCase> courtCase = m_Cases[slot];
    if (!courtCase) continue;
    if (!courtCase->m_bStarted) {
      // The comparison is strict: a trial set for 10:00 is still waiting at exactly 10:00 and
      // opens on the first call after it.
      if (!(courtCase->m_TrialTime < world->GetTime())) continue;
      StartCase(courtCase);
      // A trial that could not be opened would keep its case open for ever.
      if (!courtCase->GetController()) {
        services::cl_LogSystem::GetInstance()->LogWarning(
            "@court the trial of sim %d could not be opened; case closed", courtCase->m_iAccusedID);
        CloseCase(slot);
      }
      continue;
    }
    cl_SmartPointer<cl_CourtCaseController> trial = courtCase->GetController();
    if (!trial) {
      // The trial was lost (a damaged savegame): nothing can end it any more.
      CloseCase(slot);
      continue;
    }
    if (!trial->GetFinished()) continue;
    trial->EndEvent();
    int const winner = trial->GetWinner();
    // A negative winner means the poll decided nothing; the case is then closed with no sentence
    // and no news.
    unsigned const sentence = winner < 0 ? kNoSentence : trial->GetResult(winner);
    cl_Sim* accused = SimOf(m_pWorld, courtCase->m_iAccusedID);
    if (sentence != kNoSentence && accused) ExecuteSentence(sentence, accused);
    CloseCase(slot);
  }
}

void cl_Court::ExecuteSentence(unsigned sentence, cl_Sim* accused) {
  cl_OrvelObject* object = SimObject(accused);
  if (!object) return;
  // Read before the switch, so the news after Kill needs nothing more from the object.
  int const id = object->GetID();
  switch (sentence) {
    case EN_SENTENCE_DEATH:
      object->Kill();
      CourtSendNews("@L%1SN was sentenced to death.", id);
      break;
    case EN_SENTENCE_LOSS_OF_OFFICES:
      CourtSendNews("@L%1SN was sentenced to loose all charges.", id);
      // The office he holds, in whichever town: the tree removes its holder at that place
      // whoever holds it, so the place must be his.
      if (int town = 0, level = 0, index = 0; SimOfficePlace(accused, town, level, index)) {
        cl_Office* office = SimOffice(accused);
        cl_OfficeTree* tree = office ? office->GetTree() : nullptr;
        if (tree)
          tree->RemoveFromOffice(static_cast<unsigned>(level), static_cast<unsigned>(index),
                                 accused);
      }
      break;
    case EN_SENTENCE_FINE:
      // The sum in this text is written out by hand, while the money taken is kFine; change both
      // together.
      CourtSendNews("@L%1SN was sentenced to a fine of 1000.", id);
      if (cl_Dynasty* dynasty = object->GetDynasty())
        DynastyObject(dynasty)->SpendMoney(kFine, "Court Fine", false);
      break;
    default:
      CourtSendNews("@LThe sentence for %1SN was one of acquittal.", id);
      break;
  }
}

// ---- savegame

bool cl_Court::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_SimObject::CollectObjects(stream)) return false;
  for (cl_SmartPointer<cl_CourtCase> const& courtCase : m_Cases) {
    if (courtCase) courtCase->CollectObjects(stream);
  }
  return true;
}

bool cl_Court::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_SimObject::Save(stream)) return false;
  // Empty slots are counted and written too, as null links, so each case returns to its old slot
  // number. The settlement follows as the last link.
  stream._LocalMapSaveSize(static_cast<unsigned>(m_Cases.size()));
  for (cl_SmartPointer<cl_CourtCase> const& courtCase : m_Cases)
    stream.WriteLinkID(courtCase.Get());
  stream.WriteLinkID(GetSettlement());
  return true;
}

bool cl_Court::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_SimObject::Load(stream)) return false;
  if (stream.BytesLeft() < 4) return false;
  unsigned const count = stream._LocalMapLoadSize();
  // One link more than the slot count is required, for the settlement: 3 slots need 4 links of 4
  // bytes, 16 bytes in all. Limiting the count first keeps the cast and the + 1 from overflowing.
  if (count == kBadCount || count > kMaxCaseSlots ||
      !record::Holds(stream, static_cast<int>(count) + 1, 4))
    return false;
  for (unsigned i = 0; i <= count; ++i) stream.ReadLinkID();
  m_uLoadedSlots = count;
  return true;
}

bool cl_Court::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_SimObject::LinkObjects(stream)) return false;
  std::vector<cl_SmartPointer<cl_CourtCase>> cases;
  // Links must be taken in the order Save wrote them, slots first and settlement last. A link that
  // does not resolve to a cl_CourtCase becomes an empty slot, which ProcessCases skips.
  for (unsigned i = 0; i < m_uLoadedSlots; ++i)
    cases.push_back(yarvo::DynamicCast<cl_CourtCase>(stream.LinkSerializeable()));
  auto* town = yarvo::DynamicCast<cl_Settlement>(stream.LinkSerializeable());
  m_Cases = std::move(cases);
  m_uLoadedSlots = 0;
  m_wpSettlement = town;
  return true;
}

}  // namespace yarvo::orvelgameobjects
