/*
 * Weighs and carries out AI plans that pick one idle sim of a dynasty at random. GetWeight finds
 * the dynasty through the record's data holder, has Gather fill m_Candidates and returns a weight
 * that grows with their number. Execute draws from that same list and puts the pick into the
 * holder under the SIM alias. GetWeight must therefore run first, as Execute gathers nothing
 * itself.
 */
#include "orvelgameobjects/AIPlanCheck.h"

#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/SimBasics.h"
#include "playcore/AIPlanExecute.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/ScriptRunContext.h"
#include "playcore/SimWorld.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_AIPlan_checkdynasty, playcore::cl_AIPlan, 0)
YARVO_IMPLEMENT_CLASS(cl_AIPlan_checkmyrmidon, playcore::cl_AIPlan, 0)

namespace {

constexpr char kAIPlanCheckSyncFile[] = "SourceCode\\Ai\\AIPlanCheck";
constexpr char kAIPlanCheckDynastyAlias[] = "dynasty";
constexpr char kSimAlias[] = "SIM";

playcore::cl_AliasDataHolder* HolderOf(playcore::cl_AIPlanExecute& record) {
  playcore::cl_ScriptRunContext* context = record.GetScriptContext();
  return context ? context->GetDataHolder() : nullptr;
}

}  // namespace

cl_AIPlan_checkdynasty::cl_AIPlan_checkdynasty() = default;
cl_AIPlan_checkdynasty::~cl_AIPlan_checkdynasty() = default;

void cl_AIPlan_checkdynasty::AddIfIdle(cl_OrvelObject* object, cl_Dynasty& dynasty) {
  // Null is filtered out here, so the Gather loops can pass on each lookup result unchecked.
  if (object && object->GetState(STATE_IDLE) && object->CanBeControlled(&dynasty))
    m_Candidates.push_back(object);
}

void cl_AIPlan_checkdynasty::Gather(cl_Dynasty& dynasty) {
  for (int i = 0; i < dynasty.GetMemberCount(); ++i)
    AddIfIdle(SimObject(dynasty.GetMember(i)), dynasty);
}

void cl_AIPlan_checkmyrmidon::Gather(cl_Dynasty& dynasty) {
  int const count = dynasty.GetWorkerCount(kMyrmidonProfession);
  for (int i = 0; i < count; ++i)
    AddIfIdle(SimObject(dynasty.GetWorker(kMyrmidonProfession, i)), dynasty);
}

float cl_AIPlan_checkdynasty::GetWeight(playcore::cl_AIPlanExecute& record) {
  // Cleared before the early return, so that a record without a dynasty leaves no candidates of an
  // earlier one for Execute.
  m_Candidates.clear();
  playcore::cl_AliasDataHolder* holder = HolderOf(record);
  auto* dynasty = holder ? yarvo::DynamicCast<cl_Dynasty>(
                               static_cast<cl_Root*>(holder->GetAlias(kAIPlanCheckDynastyAlias)))
                         : nullptr;
  if (!dynasty) return 0.0f;
  Gather(*dynasty);
  return static_cast<float>(m_Candidates.size()) * kWeightPerCandidate;
}

bool cl_AIPlan_checkdynasty::Execute(playcore::cl_AIPlanExecute& record) {
  playcore::cl_SimWorld* world = record.GetWorld();
  playcore::cl_AliasDataHolder* holder = HolderOf(record);
  // The empty check also keeps the draw below from running over zero entries.
  if (m_Candidates.empty() || !world || !holder) return false;
  int const pick =
      world->WorldRand(static_cast<int>(m_Candidates.size()), kAIPlanCheckSyncFile, __LINE__);
  // The pick indexes the list unchecked, so the draw has to lie between 0 and size - 1.
  holder->AddAlias(kSimAlias, m_Candidates[static_cast<size_t>(pick)], false);
  return true;
}

}  // namespace yarvo::orvelgameobjects
