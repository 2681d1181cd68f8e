/*
 * Turns an accusation into a vote of judges. A case keeps the two parties, the severity, the
 * judges and the evidence; the trial is a poll that fills a judge-by-sentence matrix from the
 * severity and the judges' favour and then picks the winning column. Case and trial point at each
 * other. Both are restored in two steps: Load reads plain values and passes over the links, and
 * LinkObjects later turns the links into pointers in the order they were saved.
 */
#include "orvelgameobjects/CourtCase.h"

#include <cstdlib>

#include "../World/RecordBounds.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/Court.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/SimBasics.h"
#include "orvelgameobjects/SimMemory.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_CourtCase, kernel::cl_CoreNode, 0)
YARVO_IMPLEMENT_CLASS(cl_CourtCaseController, cl_PollController, 0)

namespace {
// The untagged count _LocalMapLoadSize gives back for a damaged stream.
constexpr unsigned kCourtCaseBadCount = 0xFFFFFFFFu;
// Favour 50 is indifference.
constexpr int kIndifferent = 50;
// A judge's score runs from 0 (nothing to punish) to 45 (death).
constexpr int kMaxScore = 45;
// How much a column's value falls per point of distance from its ideal score.
constexpr float kDistanceScale = 0.06666667f;
// The acquittal a trial ends in when no judge votes.
constexpr unsigned kAcquittal = cl_Court::EN_SENTENCE_ACQUITTAL;

// The count goes first because LoadIDs needs it to know how many IDs follow.
void SaveIDs(kernel::cl_SerializeStream& stream, std::vector<int32_t> const& ids) {
  stream._LocalMapSaveSize(static_cast<unsigned>(ids.size()));
  for (int32_t id : ids) stream << id;
}

// The count is checked against the limit and the bytes left before the vector grows, so a damaged
// count cannot ask for a huge block of memory. On failure `ids` keeps its old content.
bool LoadIDs(kernel::cl_SerializeStream& stream, unsigned maxCount, std::vector<int32_t>& ids) {
  if (stream.BytesLeft() < 4) return false;
  unsigned const count = stream._LocalMapLoadSize();
  if (count == kCourtCaseBadCount || count > maxCount ||
      !record::Holds(stream, static_cast<int>(count), 4))
    return false;
  ids.assign(count, 0);
  for (int32_t& id : ids) stream >> id;
  return true;
}

// ID 0 stands for nobody and is not looked up. Callers must be ready for null.
cl_Sim* CourtCaseSimOf(playcore::cl_SimWorld* world, int id) {
  return world && id != 0 ? AsSim(world->GetObjectByID(id)) : nullptr;
}

// A judge without a character system counts as indifferent, so both favour terms of the score
// become zero.
int FavorOf(cl_Sim& judge, cl_Sim& other) {
  cl_CharacterSystem* character = SimCharacterSystem(&judge);
  return character ? character->GetFavor(other) : kIndifferent;
}
}  // namespace

// ---- the case

cl_CourtCase::cl_CourtCase() = default;
cl_CourtCase::~cl_CourtCase() = default;

cl_CourtCaseController* cl_CourtCase::GetController() const { return m_wpController.Get(); }

void cl_CourtCase::SetController(cl_CourtCaseController* controller) {
  m_wpController = controller;
}

bool cl_CourtCase::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::CollectObjects(stream)) return false;
  // When case and trial point at each other, each collects the other, and the walk ends only where
  // the base call above returns false.
  if (cl_CourtCaseController* trial = GetController()) trial->CollectObjects(stream);
  return true;
}

bool cl_CourtCase::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Save(stream)) return false;
  stream << m_iAccusedID << m_iAccuserID << m_iSeverity << m_bStarted;
  m_TrialTime.Save(stream);
  SaveIDs(stream, m_Judges);
  SaveIDs(stream, m_Evidence);
  stream.WriteLinkID(GetController());
  return true;
}

// Reads into locals and assigns the case's own fields after the last check, so a record that fails
// halfway leaves them untouched. The order of the reads must match Save.
bool cl_CourtCase::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Load(stream)) return false;
  int32_t accused = 0, accuser = 0, severity = 0;
  bool started = false;
  cl_OrvelTime trialTime;
  std::vector<int32_t> judges, evidence;
  if (!record::ReadInt(stream, accused) || !record::ReadInt(stream, accuser) ||
      !record::ReadInt(stream, severity) || !record::ReadBool(stream, started) ||
      !trialTime.Load(stream)) {
    return false;
  }
  // A round this late would be written back as the first value of the older time layout.
  if (trialTime.Round() >= cl_OrvelTime::kOldLayoutYear) return false;
  if (!LoadIDs(stream, kMaxJudges, judges) || !LoadIDs(stream, kMaxEvidence, evidence) ||
      !record::ReadLink(stream))
    return false;
  m_iAccusedID = accused;
  m_iAccuserID = accuser;
  m_iSeverity = severity;
  m_bStarted = started;
  m_TrialTime = trialTime;
  m_Judges = std::move(judges);
  m_Evidence = std::move(evidence);
  // Tells LinkObjects that this record holds a trial link still to be resolved.
  m_bLinkRead = true;
  return true;
}

bool cl_CourtCase::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::LinkObjects(stream)) return false;
  // The flag pairs one LinkSerializeable call with the one link Load read. Without a loaded record
  // the present trial pointer stays.
  if (m_bLinkRead)
    m_wpController = yarvo::DynamicCast<cl_CourtCaseController>(stream.LinkSerializeable());
  m_bLinkRead = false;
  return true;
}

// ---- the trial

cl_CourtCaseController::cl_CourtCaseController() { SetName("CourtCase"); }
cl_CourtCaseController::~cl_CourtCaseController() = default;

cl_Court* cl_CourtCaseController::GetCourt() const { return m_wpCourt.Get(); }

void cl_CourtCaseController::SetCourt(cl_Court* court) { m_wpCourt = court; }

// Overwrites the poll's matrix with the judges' opinions. Participant 0 must be the accused and
// participant 1 the accuser; if the case or either sim is missing, the values of the base call
// stand.
void cl_CourtCaseController::UpdateVoteMatrix() {
  cl_PollController::UpdateVoteMatrix();
  if (!m_spCourtCase) return;
  cl_Sim* accused = CourtCaseSimOf(m_pWorld, GetParticipant(0));
  cl_Sim* accuser = CourtCaseSimOf(m_pWorld, GetParticipant(1));
  if (!accused || !accuser) return;
  for (int v = 0; v < GetVoterCnt(); ++v) {
    cl_Sim* judge = CourtCaseSimOf(m_pWorld, GetVoter(v)->simID);
    // A fixed vote keeps the value it has, whatever the judge now feels.
    if (!judge || IsFixed(static_cast<unsigned>(v))) continue;
    int const fa = FavorOf(*judge, *accused);
    int const fp = FavorOf(*judge, *accuser);
    // Integer arithmetic truncating toward zero, as every peer computes it.
    int const score = m_iSeverity / 3 - (fa - kIndifferent) + (fp - kIndifferent) / 2;
    // Favour for the accused counts fully against punishment, favour for the accuser counts half
    // towards it. Severity 60 with favours 40 and 61 gives 20 + 10 + 5 = 35, since 11 / 2
    // truncates to 5. Results outside 0 to 45 are pulled to the nearer end.
    int const target = score >= kMaxScore ? kMaxScore : score <= 0 ? 0 : score;
    for (int c = 0; c < kColumnCnt && c < GetResultCnt(); ++c) {
      int const distance = std::abs(target - kIdealScores[c]);
      // Distance 0 gives 1, distance 15 about 0 and distance 30 about -1. A target of 35 against
      // an ideal score of 30 gives 1 - 5/15, about 0.67.
      float value = 1.0f - static_cast<float>(distance) * kDistanceScale;
      if (value < -1.0f) value = -1.0f;
      if (value > 1.0f) value = 1.0f;
      SetVoteValue(static_cast<unsigned>(v), static_cast<unsigned>(c), value);
    }
  }
}

int cl_CourtCaseController::GetWinner() {
  // The poll's rule gives the first column, death, when nobody votes: a trial without a judge
  // who votes acquits instead.
  for (int v = 0; v < GetVoterCnt(); ++v) {
    // One value above zero is enough to leave the choice to the poll's rule. Zero and negative
    // values do not count as a vote.
    for (int r = 0; r < GetResultCnt(); ++r) {
      if (GetVoteValue(static_cast<unsigned>(v), static_cast<unsigned>(r)) > 0.0f)
        return cl_PollController::GetWinner();
    }
  }
  // The acquittal is found by its sentence value, so the columns may stand in another order.
  for (int r = 0; r < GetResultCnt(); ++r) {
    if (GetResult(r) == kAcquittal) return r;
  }
  return -1;
}

// Kills the used memories and empties the list, so that a second call finds nothing to kill.
// Without a world or its memory the list is kept.
bool cl_CourtCaseController::EndEvent() {
  auto* world = yarvo::DynamicCast<cl_OrvelWorld>(m_pWorld);
  if (cl_SimMemory* memory = world ? world->GetMemory() : nullptr) {
    // Evidence serves one trial only.
    for (int32_t id : m_Evidence) memory->KillMemoryEvent(id);
    m_Evidence.clear();
  }
  return true;
}

bool cl_CourtCaseController::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_PollController::CollectObjects(stream)) return false;
  if (m_spCourtCase) m_spCourtCase->CollectObjects(stream);
  if (cl_Court* court = GetCourt()) court->CollectObjects(stream);
  return true;
}

bool cl_CourtCaseController::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_PollController::Save(stream)) return false;
  // The case link comes before the court link; LinkObjects must take them in this order.
  stream.WriteLinkID(m_spCourtCase.Get());
  stream.WriteLinkID(GetCourt());
  SaveIDs(stream, m_Evidence);
  stream << m_iSeverity;
  return true;
}

bool cl_CourtCaseController::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_PollController::Load(stream)) return false;
  std::vector<int32_t> evidence;
  int32_t severity = 0;
  if (!record::ReadLink(stream) || !record::ReadLink(stream) ||
      !LoadIDs(stream, cl_CourtCase::kMaxEvidence, evidence) ||
      !record::ReadInt(stream, severity)) {
    return false;
  }
  // Assigned last, so a failed read leaves the trial's evidence and severity as they were.
  m_Evidence = std::move(evidence);
  m_iSeverity = severity;
  return true;
}

bool cl_CourtCaseController::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_PollController::LinkObjects(stream)) return false;
  m_spCourtCase = yarvo::DynamicCast<cl_CourtCase>(stream.LinkSerializeable());
  m_wpCourt = yarvo::DynamicCast<cl_Court>(stream.LinkSerializeable());
  return true;
}

}  // namespace yarvo::orvelgameobjects
