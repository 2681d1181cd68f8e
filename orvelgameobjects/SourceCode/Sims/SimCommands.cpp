// The commands a sim executes, and its answers about measures.
#include <vector>

#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/DynastyBasics.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/SimGameCommands.h"
#include "orvelgameobjects/SimMemory.h"
#include "orvelgameobjects/TradeCommands.h"
#include "playcore/Measure.h"
#include "playcore/SimCommands.h"
#include "services/Database.h"

namespace yarvo::orvelgameobjects {

namespace {
// The measures idle sims of the basic profession may run.
constexpr char kIdleStatus[] = "IDLE";
constexpr int kIdleProfession = 2;

// The command's one parameter is read according to its code: as a skill for the two skill codes,
// as a memory event for removal, as an ability for buying. The cast to a skill ahead of the switch
// therefore means something only in the first two cases. Codes not listed change nothing.
void RunGameCommand(cl_Sim& sim, cl_CharacterSystem& character, cl_SimGameCommand const& command) {
  auto const skill = static_cast<en_Skills>(command.m_Parameter);
  switch (command.m_Code) {
    case cl_SimGameCommand::EN_CODE_INCREMENT_SKILL:
      character.IncrementSkill(skill, 1);
      break;
    case cl_SimGameCommand::EN_CODE_DECREMENT_SKILL:
      character.DecrementSkill(skill, 1);
      break;
    case cl_SimGameCommand::EN_CODE_REMOVE_MEMORY_EVENT:
      if (cl_SimMemory* memory = sim.GetMemory()) memory->RemoveMemoryEvent(command.m_Parameter);
      break;
    case cl_SimGameCommand::EN_CODE_BUY_ABILITY:
      character.BuyAbility(static_cast<int>(command.m_Parameter), true);
      break;
    default:
      break;
  }
}
}  // namespace

// The first matching command type decides. Production and renaming are finished here and return
// true, while game and cancel commands do their part and then still go to the base class, whose
// answer is returned. A production command for a sim without a world also ends up there.
bool cl_Sim::ProcessCommand(playcore::cl_SimCommand& command) {
  if (auto* production = yarvo::DynamicCast<cl_SimProductionCommand>(&command)) {
    if (m_pWorld) {
      SetProduceItemID(production->GetWorkplaceID(), production->GetItemID(), -1);
      return true;
    }
  } else if (auto* order = yarvo::DynamicCast<cl_SimGameCommand>(&command)) {
    // Without a character the command is refused outright, and the base class does not get to see
    // it.
    if (!m_CharacterSystem) return false;
    RunGameCommand(*this, *m_CharacterSystem, *order);
  } else if (yarvo::DynamicCast<playcore::cl_SimCancelMeasureCommand>(&command)) {
    SetProduceItemID(0, -1, -1);
  } else if (auto* rename = yarvo::DynamicCast<cl_SimChangeNameCommand>(&command)) {
    SetFirstName(rename->GetNewName());
    return true;
  }
  return cl_MovingSimObject::ProcessCommand(command);
}

// The answer depends on the measure alone, as nothing of this sim is read. Exactly one row must
// match: none, several or a failed query all give false.
bool cl_Sim::IsValidMeasure(playcore::cl_Measure& measure) {
  services::cl_Database* database = services::cl_Database::GetInstance();
  if (!database) return false;
  std::vector<services::cl_Entry> rows;
  // The values are bound, never pasted into the statement.
  if (!database->Query("SELECT MeasureToObjects.measureid FROM MeasureToObjects WHERE "
                       "MeasureToObjects.measureid = ? "
                       "AND MeasureToObjects.status = ? AND MeasureToObjects.professionid = ?",
                       {services::cl_Entry(measure.GetEntryId()), services::cl_Entry(kIdleStatus),
                        services::cl_Entry(kIdleProfession)},
                       rows)) {
    return false;
  }
  return rows.size() == 1;
}

// The longest wait among the sim and those it depends on wins, and rest comes back from whichever
// gave it. With waits of 10 for the sim, 30 for its dynasty and 20 for its building, the result is
// 30 with the dynasty's rest.
int cl_Sim::GetMeasureRepeat(int measureID, int& rest, playcore::cl_SimObject* target,
                             bool showMessage) {
  int bestRest = rest;
  int best = cl_MovingSimObject::GetMeasureRepeat(measureID, bestRest, target, showMessage);
  auto ask = [&](cl_OrvelObject* other) {
    if (!other || other == this) return;
    // Each one asked starts from the caller's rest, so an earlier answer cannot leak into a later
    // one.
    int otherRest = rest;
    int const wait = other->GetMeasureRepeat(measureID, otherRest, target, showMessage);
    // On a tie the earlier answer stands, together with its rest.
    if (wait > best) {
      best = wait;
      bestRest = otherRest;
    }
  };
  if (IsDynastySim()) {
    ask(DynastyObject(GetDynasty()));
    ask(BuildingObject(GetBuilding()));
  } else {
    ask(GetWorkingPlace());
  }
  rest = bestRest;
  return best;
}

}  // namespace yarvo::orvelgameobjects
