// The courtship: progress and its news, the psychogram of the courted sim, the eight courting
// actions, the difficulty of courting one sim from another, and the record. Every float step is
// single precision in the order written, and every float becomes an integer by truncation, since
// each peer must reach the same progress.
#include "orvelgameobjects/SimCourting.h"

#include <algorithm>
#include <cmath>

#include "kernel/SerializeStream.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Sim.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_SimCourting, cl_CoreNode, 0)

namespace {

constexpr char const* kSimCourtingSyncFile = "SourceCode\\SimObjects\\SimCourting";

// One courting action: its measure, the psychogram value that drives it, the courter's skill
// behind it, and how the driving value is weighed.
struct st_CourtingAction {
  char const* m_Measure;
  int m_Value;
  int m_Skill;
  int m_Factor;
  int m_Offset;
};
constexpr int kRhetoric = 7;
constexpr int kCharisma = 3;
constexpr int kEmpathy = 8;
constexpr st_CourtingAction kActions[cl_SimCourting::kActionCount] = {
    {"Flirt", 1, kRhetoric, 4, 0},          {"MakeACompliment", 1, kRhetoric, 8, 1},
    {"InviteToDance", 1, kCharisma, 16, 2}, {"MakeAPresent", 1, kEmpathy, 32, 3},
    {"HugCharacter", 0, kRhetoric, 4, 0},   {"BewitchCharacter", 0, kCharisma, 8, 1},
    {"KissCharacter", 0, kEmpathy, 16, 2},  {"TakeABath", 0, kEmpathy, 32, 3},
};

// The psychogram of a character class: start and end of each value.
struct st_ClassTrends {
  char const* m_Name;
  int m_Trends[cl_SimCourting::kValueCount][2];
};
// Classes 1..5.
constexpr st_ClassTrends kClassTrends[5] = {
    {"Patron", {{4, 2}, {2, 4}, {2, 3}}},    {"Artisan", {{5, 1}, {2, 5}, {3, 3}}},
    {"Scholar", {{2, 3}, {5, 4}, {4, 1}}},   {"Fighter", {{5, 3}, {2, 3}, {2, 4}}},
    {"Tradesman", {{3, 3}, {3, 5}, {0, 1}}},
};
st_ClassTrends const* TrendsOfClass(int characterClass) {
  return characterClass >= 1 && characterClass <= 5 ? &kClassTrends[characterClass - 1] : nullptr;
}

// A larger change is drawn from here on (and lands on 22..25).
constexpr int kMaxChange = 25;
constexpr int kDrawnChangeBase = 22;
constexpr int kDrawnChangeRange = 4;
// The courted sim's difficulty when nothing computed one.
constexpr float kDefaultDifficulty = 5.0f;
// Courting a title-1 sim costs no title term.
constexpr int kPlainTitle = 1;
// Skill value, money and office bound the terms of the difficulty.
constexpr float kMaxTerm = 10.0f;
constexpr float kMarriedCourterExtra = 2.0f;
// The record's fixed part after the links: twelve ints, three floats, a bool, three floats.
constexpr int kFixedBytes = 12 * 4 + 3 * 4 + 1 + 3 * 4;

services::cl_LogSystem& Log() { return *services::cl_LogSystem::GetInstance(); }

// The level of the sim's office, 0 without one.
int OfficeLevelOf(cl_Sim const& sim) {
  int settlement = -1, level = -1, index = -1;
  sim.GetOffice(settlement, level, index);
  return level > 0 ? level : 0;
}

}  // namespace

// ---- set-up ----

cl_Sim* cl_SimCourting::GetCourtedSim() const { return m_spCourtedSim.Get(); }
cl_Sim* cl_SimCourting::GetCourter() const { return m_spCourter.Get(); }

char const* cl_SimCourting::CourtingId2Measure(int action) {
  return action >= 0 && action < kActionCount ? kActions[action].m_Measure : nullptr;
}

bool cl_SimCourting::Init(cl_Sim* courted, cl_Sim* courter) {
  if (!courted || !courter) return false;
  m_spCourtedSim = courted;
  m_spCourter = courter;
  TakeDifficulty();
  if (!courter->GetCharacterSystem() || !CalculateTrends()) return false;
  CalcCurrentValues();
  return true;
}

void cl_SimCourting::TakeDifficulty() {
  float difficulty = kDefaultDifficulty;
  cl_Sim* courted = GetCourtedSim();
  if (courted && courted->GetProperty("CourtDiff"))
    difficulty = courted->GetValueFloat("CourtDiff");
  m_DifficultyMod = -static_cast<int>(difficulty + 0.5f);
}

float cl_SimCourting::CalculateCourtingDifficulty(cl_Sim& courter, cl_Sim& courted) {
  cl_CharacterSystem* character = courted.GetCharacterSystem();
  if (!character) return 0.0f;
  int const courtedTitle = static_cast<int>(courted.GetNobilityTitle());
  float title = 0.0f;
  if (courtedTitle != kPlainTitle) {
    title = std::min(
        static_cast<float>(courtedTitle - static_cast<int>(courter.GetNobilityTitle()) + 6) * 0.83f,
        kMaxTerm);
  }
  int const level = OfficeLevelOf(courted);
  int office = 0;
  if (level != 0) {
    office = level - OfficeLevelOf(courter) + 8;
    if (office > 9) office *= 2;
    office *= 3;
  }
  float const rank = std::min(static_cast<float>(character->GetRank() - 1) * 2.5f, kMaxTerm);
  float skills = 0.0f;
  for (int row = 0; row < cl_CharacterSystem::GetNumSkills(); ++row) {
    skills +=
        static_cast<float>(character->GetSkillValue(cl_CharacterSystem::GetSkillID(row))) * 0.01f;
  }
  skills = std::min(skills, kMaxTerm);
  float difficulty = (2.0f * skills + rank + title + static_cast<float>(office)) * 0.14285715f;
  if (courter.GetSpouseId() > 0) difficulty += kMarriedCourterExtra;
  courted.SetValueFloat("CourtDiff", difficulty);
  return difficulty;
}

// ---- the psychogram ----

bool cl_SimCourting::CalculateTrends() {
  cl_Sim* courted = GetCourtedSim();
  if (!courted) return false;
  if (st_ClassTrends const* trends = TrendsOfClass(courted->GetClass())) {
    for (int i = 0; i < kValueCount; ++i) {
      m_Trends[i].m_Start = trends->m_Trends[i][0];
      m_Trends[i].m_End = trends->m_Trends[i][1];
    }
  }
  for (int i = 0; i < kValueCount; ++i) {
    m_TrendSlopes[i] = static_cast<float>(m_Trends[i].m_End - m_Trends[i].m_Start) * 0.01f;
  }
  return true;
}

float cl_SimCourting::GetCurrentValue(int index) const {
  return index >= 0 && index < kValueCount ? m_CurrentValues[index] : 0.0f;
}

int cl_SimCourting::GetLastActionAt(int index) const {
  return index >= 0 && index < 3 ? m_LastActions[index] : -1;
}

void cl_SimCourting::CalcCurrentValues() {
  for (int i = 0; i < kValueCount; ++i) {
    m_CurrentValues[i] =
        static_cast<float>(m_Progress) * m_TrendSlopes[i] + static_cast<float>(m_Trends[i].m_Start);
  }
  // A report for whoever tunes the courting.
  int values[kActionCount];
  GetFavourableAction(values);
  int highest = 0, lowest = 10000, positive = 0;
  for (int value : values) {
    highest = std::max(highest, value);
    lowest = std::min(lowest, value);
    if (value > 0) ++positive;
  }
  cl_Sim* courted = GetCourtedSim();
  st_ClassTrends const* trends = courted ? TrendsOfClass(courted->GetClass()) : nullptr;
  Log().LogInfo("@CourtingDifficulty ----------------");
  Log().LogInfo("@CourtingDifficulty Class: %s", trends ? trends->m_Name : "");
  Log().LogInfo("@CourtingDifficulty Difficulty Mod: %i", m_DifficultyMod);
  Log().LogInfo("@CourtingDifficulty Current progress: %i", m_Progress);
  Log().LogInfo("@CourtingDifficulty Highest possibly progress: %i", highest);
  Log().LogInfo("@CourtingDifficulty Lowest possibly progress: %i", lowest);
  Log().LogInfo("@CourtingDifficulty Possible positive actions: %i", positive);
  Log().LogInfo("@CourtingDifficulty Possible negative actions: %i", kActionCount - positive);
  if (positive == 0) Log().LogError("@CourtingDifficulty No positive action possible !!");
  Log().LogInfo("@CourtingDifficulty ----------------");
}

// ---- the actions ----

float cl_SimCourting::CalcVariationBonus(int action) const {
  float const variety = m_CurrentValues[kVarietyValue];
  if (variety <= 0.0f) return 0.0f;
  if (action == m_LastActions[0]) return -4.0f * variety;
  if (action == m_LastActions[1]) return -2.0f * variety;
  if (action == m_LastActions[2]) return -variety;
  return 2.0f * variety;
}

int cl_SimCourting::RawValue(int action) const {
  st_CourtingAction const& row = kActions[action];
  int const term =
      static_cast<int>((m_CurrentValues[row.m_Value] - static_cast<float>(row.m_Offset)) *
                           static_cast<float>(row.m_Factor) +
                       0.5f);
  // Asked of the courter each time (the courter is only watched, and may be gone or have had its
  // character replaced since); a courtship whose courter has no character courts with the
  // lowest skill.
  cl_Sim* courter = GetCourter();
  cl_CharacterSystem* character = courter ? courter->GetCharacterSystem() : nullptr;
  int const skill = character ? character->GetSkillValue(row.m_Skill) : 1;
  return skill + term;
}

int cl_SimCourting::FavourableActionHelper(int raw, int action) const {
  int const sum = raw + m_DifficultyMod;
  float const variety = CalcVariationBonus(action) + 0.5f + static_cast<float>(m_DifficultyMod);
  int const extra = static_cast<int>(variety);
  if (sum > 0) return sum + extra;
  if (sum == 0) return 0;
  return variety < 0.0f ? sum + extra : sum;
}

void cl_SimCourting::GetFavourableAction(int (&values)[kActionCount]) {
  for (int action = 0; action < kActionCount; ++action)
    values[action] = FavourableActionHelper(RawValue(action), action);
  values[kActionPresent] = -1;
}

bool cl_SimCourting::DoAction(int action, int& change, int bonus) {
  m_LastAction = action;
  float const variety = CalcVariationBonus(action) + 0.5f;
  if (action >= 0 && action < kActionCount) change = RawValue(action);
  change += bonus;
  cl_Sim* courted = GetCourtedSim();
  cl_OrvelWorld* world = courted ? courted->GetOrvelWorld() : nullptr;
  if (change > kMaxChange && world)
    change = kDrawnChangeBase + world->WorldRand(kDrawnChangeRange, kSimCourtingSyncFile, __LINE__);
  change += m_DifficultyMod;
  int pending = change;
  // Deliberately not rounded to single precision.
  double const total = static_cast<double>(m_DifficultyMod) + static_cast<double>(variety);
  if (change > 0 || (change < 0 && total < 0.0)) pending = change + static_cast<int>(total);
  // Losses weigh less: their square root.
  if (pending < 0) pending = -static_cast<int>(std::sqrt(static_cast<double>(-pending)));
  bool const failed = change < 0 && total < 0.0;
  m_PendingProgress = pending;
  change = pending;
  return !failed;
}

bool cl_SimCourting::LetLastActionTakeEffect() {
  if (!SetProgress(m_Progress + m_PendingProgress, false)) return false;
  m_LastActions[2] = m_LastActions[1];
  m_LastActions[1] = m_LastActions[0];
  m_LastActions[0] = m_LastAction;
  return true;
}

// ---- progress and its news ----

void cl_SimCourting::Tell(char const* head, char const* body) const {
  cl_Sim* courted = GetCourtedSim();
  cl_Sim* courter = GetCourter();
  if (!courted || !courter) return;
  cl_OrvelWorld::ShowHudNewsMessage(
      courter, courted, nullptr, "default", -1.0f, head, body,
      cl_OrvelWorld::t_Argument(courted->GetID()), cl_OrvelWorld::t_Argument(courter->GetID()),
      cl_OrvelWorld::t_Argument(0), cl_OrvelWorld::t_Argument(0), cl_OrvelWorld::t_Argument(0));
}

bool cl_SimCourting::SetProgress(int progress, bool notify) {
  if (progress >= kFullProgress) {
    if (!m_ProgressFull) {
      m_ProgressFull = true;
      Tell("@L_PREMARRIAGE_PROGRESS_FULL_HEAD", "@L_PREMARRIAGE_PROGRESS_FULL");
    }
    m_Progress = std::min(progress, kMaxProgress);
    CalcCurrentValues();
    return true;
  }
  if (m_ProgressFull) {
    m_ProgressFull = false;
    Tell("@L_PREMARRIAGE_PROGRESS_LOOSE_HEAD", "@L_PREMARRIAGE_PROGRESS_LOOSE");
  } else if (progress < m_Progress && notify) {
    Tell("@L_PREMARRIAGE_PROGRESS_LOSS_HEAD", "@L_PREMARRIAGE_PROGRESS_LOSS");
  }
  if (!notify) {
    if (cl_Sim* courted = GetCourtedSim()) courted->StopFollowing(GetCourter());
  }
  if (progress < 1) return false;
  m_Progress = progress;
  CalcCurrentValues();
  return true;
}

// ---- savegame ----

bool cl_SimCourting::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::CollectObjects(stream)) return false;
  if (cl_Sim* courted = GetCourtedSim()) courted->CollectObjects(stream);
  if (cl_Sim* courter = GetCourter()) courter->CollectObjects(stream);
  return true;
}

bool cl_SimCourting::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Save(stream)) return false;
  stream.WriteLinkID(GetCourtedSim());
  stream.WriteLinkID(GetCourter());
  stream << m_LastActions[0] << m_LastActions[1] << m_LastActions[2] << m_Progress
         << m_PendingProgress << m_LastAction;
  for (st_Trend const& trend : m_Trends) stream << trend.m_Start << trend.m_End;
  for (float slope : m_TrendSlopes) stream << slope;
  stream << m_ProgressFull;
  for (float value : m_CurrentValues) stream << value;
  return true;
}

namespace {
constexpr float kMaxValue = 1.0e6f;
}  // namespace

bool cl_SimCourting::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Load(stream)) return false;
  stream.ReadLinkID();
  stream.ReadLinkID();
  if (stream.BytesLeft() < kFixedBytes) return false;
  int32_t last[3], progress, pending, lastAction;
  stream >> last[0] >> last[1] >> last[2] >> progress >> pending >> lastAction;
  st_Trend trends[kValueCount];
  for (st_Trend& trend : trends) stream >> trend.m_Start >> trend.m_End;
  float slopes[kValueCount], values[kValueCount];
  bool full = false;
  for (float& slope : slopes) stream >> slope;
  stream >> full;
  for (float& value : values) stream >> value;
  // Progress is kept within 1..100 wherever it is set; anything else is a damaged record.
  if (progress < 1 || progress > kMaxProgress) {
    Log().LogError("cl_SimCourting: progress %d out of 1..100, record refused", progress);
    return false;
  }
  // The values feed whole-number sums: a value that is not finite, or beyond any a courtship
  // reaches, is a damaged record (it would overflow those sums).
  auto sane = [](float value) { return std::isfinite(value) && std::fabs(value) <= kMaxValue; };
  bool saneValues = true;
  for (st_Trend const& trend : trends)
    saneValues = saneValues && sane(trend.m_Start) && sane(trend.m_End);
  for (float slope : slopes) saneValues = saneValues && sane(slope);
  for (float value : values) saneValues = saneValues && sane(value);
  if (!saneValues) {
    Log().LogError("cl_SimCourting: a value out of range, record refused");
    return false;
  }
  std::copy(std::begin(last), std::end(last), m_LastActions);
  m_Progress = progress;
  m_PendingProgress = pending;
  m_LastAction = lastAction;
  std::copy(std::begin(trends), std::end(trends), m_Trends);
  std::copy(std::begin(slopes), std::end(slopes), m_TrendSlopes);
  m_ProgressFull = full;
  std::copy(std::begin(values), std::end(values), m_CurrentValues);
  return true;
}

bool cl_SimCourting::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::LinkObjects(stream)) return false;
  m_spCourtedSim = yarvo::DynamicCast<cl_Sim>(stream.LinkSerializeable());
  m_spCourter = yarvo::DynamicCast<cl_Sim>(stream.LinkSerializeable());
  return true;
}

bool cl_SimCourting::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::PostLoadObjects(stream)) return false;
  // The record holds no difficulty; the courted sim's saved one is that of this courtship.
  TakeDifficulty();
  return true;
}

}  // namespace yarvo::orvelgameobjects
