/*
 * Runs timed events and the votes built on them. The base event keeps participants, counts down
 * its time and sends HUD messages; the poll adds weighted voters, results and a matrix with one
 * row per voter and one column per result. StartEvent sets the time and fills the matrix through
 * the virtual UpdateVoteMatrix, commands may change or fix votes while it runs, and EndEvent takes
 * GetWinner's result and changes the office in the tree. Derived polls differ in how they turn
 * favour into cell values and in what the winning result does.
 */
#include "orvelgameobjects/PollController.h"

#include <cstdint>
#include <cstring>

#include "../World/RecordBounds.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/EventCommand.h"
#include "orvelgameobjects/HUDEvents.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/SimBasics.h"
#include "playcore/TextSystem.h"
#include "services/Variant.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_EventController, cl_OrvelObject, 0)
YARVO_IMPLEMENT_CLASS(cl_PollController, cl_EventController, 0)
YARVO_IMPLEMENT_CLASS(cl_ElectionController, cl_PollController, 0)
YARVO_IMPLEMENT_CLASS(cl_ReelectionController, cl_PollController, 0)

namespace {
// The untagged count _LocalMapLoadSize gives back for a damaged stream.
constexpr unsigned kPollControllerBadCount = 0xFFFFFFFFu;
// Participants beyond this make a record damaged: candidates and voters are a few dozen.
constexpr unsigned kMaxParticipants = 1024;
// Favour 50 is indifference; a cell is the distance from it, scaled to -1..1.
constexpr int kPollControllerIndifferent = 50;
constexpr float kFavorScale = 0.02f;
constexpr float kBribe = 1000.0f;
// Through kFavorScale, ten points of favour shift an election cell by 0.2.
constexpr int kBribeFavor = 10;

// Reads a counted list written by SaveWords. The count is checked against the limit and against
// the bytes left before the vector is sized, so a damaged count neither allocates a huge block nor
// reads past the record.
bool LoadWords(kernel::cl_SerializeStream& stream, unsigned maxCount,
               std::vector<uint32_t>& words) {
  if (stream.BytesLeft() < 4) return false;
  unsigned const count = stream._LocalMapLoadSize();
  if (count == kPollControllerBadCount || count > maxCount ||
      !record::Holds(stream, static_cast<int>(count), 4))
    return false;
  words.assign(count, 0);
  for (uint32_t& word : words) stream >> word;
  return true;
}

void SaveWords(kernel::cl_SerializeStream& stream, std::vector<uint32_t> const& words) {
  stream._LocalMapSaveSize(static_cast<unsigned>(words.size()));
  for (uint32_t word : words) stream << word;
}

// ID 0 stands for nobody, which is also what GetParticipant gives for a bad index, so callers can
// chain the two and test just for null.
cl_Sim* PollControllerSimOf(playcore::cl_SimWorld* world, int id) {
  return world && id != 0 ? AsSim(world->GetObjectByID(id)) : nullptr;
}

// Favour of the voter towards the other; indifference without a character.
int PollControllerFavorOf(cl_Sim& voter, cl_Sim& other) {
  cl_CharacterSystem* character = SimCharacterSystem(&voter);
  return character ? character->GetFavor(other) : kPollControllerIndifferent;
}
}  // namespace

// ---- event

cl_EventController::cl_EventController() { SetName("Event"); }
cl_EventController::~cl_EventController() = default;

// Appends only, and skips IDs already present. The order matters because an election's results are
// indices into this list.
void cl_EventController::AddParticipant(int id) {
  if (!IsParticipant(id)) m_Participants.push_back(id);
}

int cl_EventController::GetParticipant(int index) const {
  return index >= 0 && index < GetParticipantCnt() ? m_Participants[static_cast<size_t>(index)] : 0;
}

bool cl_EventController::IsParticipant(int id) const {
  for (int32_t participant : m_Participants)
    if (participant == id) return true;
  return false;
}

bool cl_EventController::StartEvent() {
  cl_HUDGameEvent event(cl_HUDGameEvent::EN_TYPE_EVENT_START);
  event.SetValueInt("ID", GetID());
  event.SendToHud();
  return true;
}

void cl_EventController::ShowHudMessage(char const* label) {
  if (!label) return;
  playcore::cl_TextSystem* texts = playcore::cl_TextSystem::GetInstance();
  cl_HUDGameEvent event(cl_HUDGameEvent::EN_TYPE_NEWS);
  if (texts) event.m_spObject = texts->MakeText(label).Get();
  event.SendToHud();
}

// The three values fill the numbered places of the source text in order: %1 the sim's ID, %2 the
// label, %3 the town. Without a text system the event still goes out, with no text attached.
void cl_EventController::SendNews(char const* source, int simID, kernel::cl_String const& label,
                                  char const* town) {
  playcore::cl_TextSystem* texts = playcore::cl_TextSystem::GetInstance();
  cl_HUDGameEvent event(cl_HUDGameEvent::EN_TYPE_NEWS);
  if (texts) {
    event.m_spObject = texts
                           ->MakeText(source, nullptr, services::cl_Variant(simID),
                                      services::cl_Variant(label.GetBuffer()),
                                      services::cl_Variant(town ? town : ""))
                           .Get();
  }
  event.SendToHud();
}

// The event finishes when the remaining time drops below zero, not at zero: with 1.0 left and
// frames of 0.5, the second frame reaches 0.0 and the third one finishes it.
bool cl_EventController::ProcessPhysicsEvent(float time, float frameLength) {
  m_fEventLength -= frameLength;
  if (m_fEventLength < 0.0f) m_bFinished = true;
  return cl_OrvelObject::ProcessPhysicsEvent(time, frameLength);
}

bool cl_EventController::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_OrvelObject::Save(stream)) return false;
  stream << m_iBuildingID;
  // Signed IDs travel as unsigned words so that SaveWords can serve them; Load converts them back
  // to the same values.
  std::vector<uint32_t> participants(m_Participants.begin(), m_Participants.end());
  SaveWords(stream, participants);
  stream << m_bFinished << m_fEventLength << m_fEventFullLength;
  return true;
}

bool cl_EventController::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_OrvelObject::Load(stream)) return false;
  int32_t building = 0;
  std::vector<uint32_t> participants;
  bool finished = false;
  float length = 0.0f, fullLength = 0.0f;
  // Everything is read into locals first, so a short or damaged record leaves this class's own
  // members as they were. The order must match Save.
  if (!record::ReadInt(stream, building) || !LoadWords(stream, kMaxParticipants, participants) ||
      !record::ReadBool(stream, finished) || !record::ReadFloat(stream, length) ||
      !record::ReadFloat(stream, fullLength)) {
    return false;
  }
  m_iBuildingID = building;
  m_Participants.assign(participants.begin(), participants.end());
  m_bFinished = finished;
  m_fEventLength = length;
  m_fEventFullLength = fullLength;
  return true;
}

// ---- poll

cl_PollController::cl_PollController() { SetName("Poll"); }
cl_PollController::~cl_PollController() = default;

bool cl_PollController::Init(playcore::cl_SimWorld* world,
                             kernel::cl_PropertyHolder const* properties) {
  cl_OrvelObject::Init(world, properties);
  return true;
}

// The tree is held by ID and looked up on each call, so the result can be null whenever the world
// no longer has it; callers must check.
cl_OfficeTree* cl_PollController::GetTree() const {
  return m_pWorld && m_iTreeID != 0
             ? yarvo::DynamicCast<cl_OfficeTree>(m_pWorld->GetObjectByID(m_iTreeID))
             : nullptr;
}

void cl_PollController::SetTree(cl_OfficeTree* tree) { m_iTreeID = tree ? tree->GetID() : 0; }

// The limit exists because each voter owns one bit in m_uFixedVotes. A new voter has no matrix row
// until the next UpdateVoteMatrix, so its vote cannot be set before then.
bool cl_PollController::AddVoter(int simID, unsigned weight) {
  if (GetVoterCnt() >= kMaxVoters) return false;
  m_Voters.push_back(st_Voter{simID, weight});
  return true;
}

cl_PollController::st_Voter const* cl_PollController::GetVoter(int index) const {
  return index >= 0 && index < GetVoterCnt() ? &m_Voters[static_cast<size_t>(index)] : nullptr;
}

// An index out of range gives 0, which is also a valid participant index, so callers have to
// compare with GetResultCnt first.
unsigned cl_PollController::GetResult(int index) const {
  return index >= 0 && index < GetResultCnt() ? m_Results[static_cast<size_t>(index)] : 0;
}

float cl_PollController::GetVoteValue(unsigned voter, unsigned result) const {
  if (voter >= static_cast<unsigned>(GetVoterCnt()) ||
      result >= static_cast<unsigned>(GetResultCnt()))
    return 0.0f;
  // Rows lie one after another: with three results, voter 2 and result 1 share cell 2 * 3 + 1 = 7.
  // The size is checked as well, because voters may have been added since the matrix was built.
  size_t const cell = static_cast<size_t>(voter) * m_Results.size() + result;
  return cell < m_VoteMatrix.size() ? m_VoteMatrix[cell] : 0.0f;
}

// Writes beyond the matrix are dropped, but only the final cell is checked: a result at or above
// the result count would land in the next voter's row, so callers must keep it in range.
void cl_PollController::SetVoteValue(unsigned voter, unsigned result, float value) {
  size_t const cell = static_cast<size_t>(voter) * m_Results.size() + result;
  if (cell < m_VoteMatrix.size()) m_VoteMatrix[cell] = value;
}

// Rebuilds the matrix with zeros for open votes and the old values for fixed ones. Derived
// versions call this first and then fill just the open rows; a row left at zero casts no vote.
void cl_PollController::UpdateVoteMatrix() {
  // A fixed vote stands until the poll ends: its row keeps its values.
  size_t const results = m_Results.size();
  std::vector<float> matrix(m_Voters.size() * results, 0.0f);
  for (size_t v = 0; v < m_Voters.size(); ++v) {
    if (!IsFixed(static_cast<unsigned>(v))) continue;
    for (size_t r = 0; r < results; ++r) {
      size_t const cell = v * results + r;
      // Old and new matrix are both indexed by the current result count, so the number of results
      // must not change once a vote is fixed. The size check covers voters added since the last
      // build.
      if (cell < m_VoteMatrix.size()) matrix[cell] = m_VoteMatrix[cell];
    }
  }
  m_VoteMatrix = std::move(matrix);
}

// Each voter gives its whole weight to the result with its highest value, provided that value is
// above zero; cells of -0.2, 0.4 and 0.4 vote for result 1, since a tie keeps the lower index. The
// tally counts in eight bits, so weights for one result have to add up to at most 255.
int cl_PollController::GetWinner() {
  uint8_t tally[kMaxResults] = {};
  int const results = GetResultCnt();
  for (int v = 0; v < GetVoterCnt(); ++v) {
    int choice = -1;
    float best = 0.0f;
    for (int r = 0; r < results; ++r) {
      float const value = GetVoteValue(static_cast<unsigned>(v), static_cast<unsigned>(r));
      if (value > best) {
        best = value;
        choice = r;
      }
    }
    if (choice >= 0 && choice < kMaxResults)
      tally[choice] = static_cast<uint8_t>(
          tally[choice] + static_cast<uint8_t>(m_Voters[static_cast<size_t>(v)].weight));
  }
  // With one result or none there is nothing to compare. Index 0 is returned even for an empty
  // list, which is why an election checks it against GetResultCnt.
  if (results < 2) return 0;
  // Only a strictly larger tally displaces the leader, so 3, 5, 5 makes result 1 win, and result 0
  // wins when nobody votes.
  int winner = 0;
  for (int r = 1; r < results && r < kMaxResults; ++r) {
    if (tally[r] > tally[winner]) winner = r;
  }
  return winner;
}

bool cl_PollController::StartEvent() {
  cl_EventController::StartEvent();
  SetEventLength(kPollLength);
  SetEventFullLength(kPollLength);
  // The call is virtual and reaches the derived poll's matrix. Voters and results should be in
  // place by now, since the matrix is sized from them.
  UpdateVoteMatrix();
  return true;
}

bool cl_PollController::ProcessPhysicsEvent(float time, float frameLength) {
  return cl_EventController::ProcessPhysicsEvent(time, frameLength);
}

bool cl_PollController::ProcessCommand(playcore::cl_SimCommand& command) {
  // The exact class test is what makes the static_cast below valid. Handled or not, the command
  // goes on to cl_OrvelObject at the end.
  if (cl_Root::IsExactKindOf(command.GetCreateStruct(), &cl_EventCommand::m_cs)) {
    auto& order = static_cast<cl_EventCommand&>(command);
    switch (order.GetType()) {
      case cl_EventCommand::EN_BRIBE: {
        int target = 0, initiator = 0;
        if (!order.GetValueInt("TargetID", target) || !order.GetValueInt("InitiatorID", initiator))
          break;
        cl_Sim* voter = PollControllerSimOf(m_pWorld, target);
        cl_Sim* briber = PollControllerSimOf(m_pWorld, initiator);
        // Payment is tried last, so no money is taken unless both sims exist, and favour changes
        // only if it succeeds.
        if (voter && briber && SimObject(briber)->SpendMoney(kBribe, "Voter bribing", false)) {
          if (cl_CharacterSystem* character = SimCharacterSystem(voter))
            character->ModifyFavor(*briber, kBribeFavor);
        }
        UpdateVoteMatrix();
        break;
      }
      case cl_EventCommand::EN_RECOMPUTE:
      case cl_EventCommand::EN_RECOMPUTE_TOO: {
        int target = 0;
        // TargetID has to be present, but its value is not used: the whole matrix is recomputed,
        // fixed rows excepted.
        if (order.GetValueInt("TargetID", target)) UpdateVoteMatrix();
        break;
      }
      case cl_EventCommand::EN_FIX_VOTE: {
        int voter = 0, result = 0;
        if (!order.GetValueInt("VoterID", voter) || !order.GetValueInt("ResultID", result)) break;
        // Only a voter of the poll: an index outside it names nobody's row.
        if (voter < 0 || voter >= GetVoterCnt()) break;
        // The chosen result gets 1 and the others -1, so ResultID 1 of three gives -1, 1, -1. A
        // ResultID that matches no result leaves the row at -1 throughout, which counts as no
        // vote.
        for (int r = 0; r < GetResultCnt(); ++r)
          SetVoteValue(static_cast<unsigned>(voter), static_cast<unsigned>(r),
                       r == result ? 1.0f : -1.0f);
        // Setting the bit keeps later UpdateVoteMatrix calls from overwriting the row. The index
        // is below kMaxVoters here, so the modulo does not change it.
        m_uFixedVotes |= 1u << (static_cast<unsigned>(voter) % kMaxVoters);
        break;
      }
      default:
        break;
    }
  }
  return cl_OrvelObject::ProcessCommand(command);
}

bool cl_PollController::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_EventController::CollectObjects(stream)) return false;
  if (cl_OfficeTree* tree = GetTree()) tree->CollectObjects(stream);
  return true;
}

bool cl_PollController::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_EventController::Save(stream)) return false;
  stream << static_cast<int32_t>(m_uOfficeLevel) << static_cast<int32_t>(m_uOfficeID)
         << static_cast<int32_t>(m_ePollType);
  stream._LocalMapSaveSize(static_cast<unsigned>(m_Voters.size()));
  // The leading true marks the entry as present; Load also accepts entries without a voter, which
  // consist of that flag alone.
  for (st_Voter const& voter : m_Voters) stream << true << voter.simID << voter.weight;
  SaveWords(stream, m_Results);
  stream._LocalMapSaveSize(static_cast<unsigned>(m_VoteMatrix.size()));
  for (float value : m_VoteMatrix) stream << value;
  stream << static_cast<int32_t>(m_uFixedVotes);
  stream.WriteLinkID(GetTree());
  return true;
}

bool cl_PollController::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_EventController::Load(stream)) return false;
  int32_t level = 0, office = 0, type = 0, fixed = 0;
  if (!record::ReadInt(stream, level) || !record::ReadInt(stream, office) ||
      !record::ReadInt(stream, type))
    return false;
  if (type < EN_POLL_ELECTION || type > EN_POLL_COURTCASE || stream.BytesLeft() < 4) return false;
  unsigned const voterCount = stream._LocalMapLoadSize();
  // More voters than fixed-vote bits would let two voters share one.
  if (voterCount == kPollControllerBadCount || voterCount > static_cast<unsigned>(kMaxVoters) ||
      !record::Holds(stream, static_cast<int>(voterCount), 1)) {
    return false;
  }
  // This and the lists below stay local until the whole record has been read, so a failure halfway
  // leaves the poll's own members untouched.
  std::vector<st_Voter> voters;
  for (unsigned i = 0; i < voterCount; ++i) {
    bool present = false;
    if (!record::ReadBool(stream, present)) return false;
    // An absent voter keeps its row: the matrix is laid out by position.
    st_Voter voter{0, 0};
    if (present) {
      int32_t sim = 0, weight = 0;
      if (!record::ReadInt(stream, sim) || !record::ReadInt(stream, weight)) return false;
      voter = st_Voter{sim, static_cast<uint32_t>(weight)};
    }
    voters.push_back(voter);
  }
  std::vector<uint32_t> results, cells;
  if (!LoadWords(stream, kMaxResults, results)) return false;
  if (!LoadWords(stream, static_cast<unsigned>(kMaxVoters * kMaxResults), cells)) return false;
  if (!record::ReadInt(stream, fixed) || !record::ReadLink(stream)) return false;
  m_uOfficeLevel = static_cast<uint32_t>(level);
  m_uOfficeID = static_cast<uint32_t>(office);
  m_ePollType = static_cast<en_PollType>(type);
  m_Voters = std::move(voters);
  m_Results = std::move(results);
  m_VoteMatrix.assign(cells.size(), 0.0f);
  // The words hold the bits of floats, so they are copied rather than converted: 0x3F800000 has to
  // become 1.0, not 1065353216.0.
  for (size_t i = 0; i < cells.size(); ++i) std::memcpy(&m_VoteMatrix[i], &cells[i], sizeof(float));
  m_uFixedVotes = static_cast<uint32_t>(fixed);
  return true;
}

// Load only reads past the tree's link; the ID that GetTree needs is set here, and a link that
// yields no office tree gives 0.
bool cl_PollController::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_EventController::LinkObjects(stream)) return false;
  cl_OfficeTree* tree = yarvo::DynamicCast<cl_OfficeTree>(stream.LinkSerializeable());
  m_iTreeID = tree ? tree->GetID() : 0;
  return true;
}

// ---- election

cl_ElectionController::cl_ElectionController() { SetName("Poll"); }
cl_ElectionController::~cl_ElectionController() = default;

void cl_ElectionController::UpdateVoteMatrix() {
  cl_PollController::UpdateVoteMatrix();
  for (int v = 0; v < GetVoterCnt(); ++v) {
    cl_Sim* voter = PollControllerSimOf(m_pWorld, GetVoter(v)->simID);
    // A voter without a sim keeps its zero row and casts no vote; a fixed row must not be
    // overwritten by favour.
    if (!voter || IsFixed(static_cast<unsigned>(v))) continue;
    for (int r = 0; r < GetResultCnt(); ++r) {
      cl_Sim* candidate =
          PollControllerSimOf(m_pWorld, GetParticipant(static_cast<int>(GetResult(r))));
      if (!candidate) continue;
      // Favour 80 gives (80 - 50) * 0.02 = 0.6 and favour 30 gives -0.4, so a voter backs nobody
      // it likes at 50 or less.
      float const value = static_cast<float>(PollControllerFavorOf(*voter, *candidate) -
                                             kPollControllerIndifferent) *
                          kFavorScale;
      SetVoteValue(static_cast<unsigned>(v), static_cast<unsigned>(r), value);
    }
  }
}

bool cl_ElectionController::EndEvent() {
  int const winner = GetWinner();
  cl_OfficeTree* tree = GetTree();
  cl_Office* office = tree ? tree->GetOffice(GetOfficeLevel(), GetOfficeID()) : nullptr;
  if (!office) return true;
  // Unblocked before the returns below, so the office is released even if nobody can be elected.
  office->SetBlocked(false);
  if (winner >= GetResultCnt()) return true;
  cl_Sim* elected =
      PollControllerSimOf(m_pWorld, GetParticipant(static_cast<int>(GetResult(winner))));
  // A winner who has vanished or belongs to no settlement does not take the office, and no news is
  // sent.
  if (!elected || !SimObject(elected)->GetSettlement()) return true;
  // Through the sim, so that its own office record, the office script and the servants follow.
  if (!SimSetOffice(elected, office, false)) office->SetHolder(elected);
  if (cl_Settlement* town = tree->GetSettlement()) {
    kernel::cl_String label;
    tree->GetOfficeLabel(GetOfficeLevel(), GetOfficeID(), label, SimIsMale(elected));
    kernel::cl_String const townName(town->GetName());
    SendNews("@L%1SN was elected for %2l in %3s", SimObject(elected)->GetID(), label,
             townName.GetBuffer());
  }
  return true;
}

// ---- re-election

cl_ReelectionController::cl_ReelectionController() { SetName("Reelection"); }
cl_ReelectionController::~cl_ReelectionController() = default;

void cl_ReelectionController::UpdateVoteMatrix() {
  cl_PollController::UpdateVoteMatrix();
  cl_Sim* initiator = PollControllerSimOf(m_pWorld, m_iInitiatorID);
  cl_Sim* holder = PollControllerSimOf(m_pWorld, m_iHolderID);
  // Without both sims there is no favour to weigh, so the open rows stay at zero and only fixed
  // votes count.
  if (!initiator || !holder) return;
  for (int v = 0; v < GetVoterCnt(); ++v) {
    cl_Sim* voter = PollControllerSimOf(m_pWorld, GetVoter(v)->simID);
    if (!voter || IsFixed(static_cast<unsigned>(v))) continue;
    int const fi = PollControllerFavorOf(*voter, *initiator);
    int const fh = PollControllerFavorOf(*voter, *holder);
    // The holder's favour is reduced by half of what the initiator has above 50. With 60 for the
    // holder and 80 for the initiator, x is 60 - 15 = 45, so result 0 gets 0.1 and result 1 gets
    // -0.1: a vote for removal. At exactly 50 both cells are zero and the voter abstains.
    int const x = fh - (fi - kPollControllerIndifferent) / 2;
    // Result 0 stands for removing the holder and result 1 for keeping it, so the poll has to be
    // set up with two results.
    SetVoteValue(static_cast<unsigned>(v), 0,
                 static_cast<float>(kPollControllerIndifferent - x) * kFavorScale);
    SetVoteValue(static_cast<unsigned>(v), 1,
                 static_cast<float>(x - kPollControllerIndifferent) * kFavorScale);
  }
}

bool cl_ReelectionController::EndEvent() {
  int const winner = GetWinner();
  cl_OfficeTree* tree = GetTree();
  cl_Office* office = tree ? tree->GetOffice(GetOfficeLevel(), GetOfficeID()) : nullptr;
  if (!office) return true;
  office->SetBlocked(false);
  // Any other winner leaves the holder in office. Since GetWinner resolves ties to the lower
  // index, an even vote, or one without votes, removes the holder.
  if (winner != 0) return true;
  // The sim removed is whoever holds the office now, which need not be the m_iHolderID that the
  // votes were weighed against.
  cl_Sim* holder = PollControllerSimOf(m_pWorld, office->GetHolderID());
  if (!holder) return true;
  // Through the sim, so that its own office record and the servants follow.
  SimSetOffice(holder, nullptr, true);
  office->SetHolderID(0);
  if (cl_Settlement* town = tree->GetSettlement()) {
    kernel::cl_String label;
    tree->GetOfficeLabel(GetOfficeLevel(), GetOfficeID(), label, SimIsMale(holder));
    kernel::cl_String const townName(town->GetName());
    SendNews("@L%1SN was reelected from %2l in %3s", SimObject(holder)->GetID(), label,
             townName.GetBuffer());
  }
  return true;
}

bool cl_ReelectionController::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_PollController::Save(stream)) return false;
  stream << m_iInitiatorID << m_iHolderID;
  return true;
}

bool cl_ReelectionController::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_PollController::Load(stream)) return false;
  int32_t initiator = 0, holder = 0;
  // Both IDs follow the poll's record, in the order Save wrote them, and are stored only if both
  // could be read.
  if (!record::ReadInt(stream, initiator) || !record::ReadInt(stream, holder)) return false;
  m_iInitiatorID = initiator;
  m_iHolderID = holder;
  return true;
}

}  // namespace yarvo::orvelgameobjects
