#include "orvelgameobjects/OrvelCommandServer.h"

#include <cmath>

#include "kernel/Ascii.h"
#include "orvelgameobjects/BuildingCommands.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/Court.h"
#include "orvelgameobjects/Cutscene.h"
#include "orvelgameobjects/QuestObject.h"
#include "playcore/MeasureCommands.h"
#include "orvelgameobjects/CourtCommand.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/DynastyCommand.h"
#include "orvelgameobjects/EventCommand.h"
#include "orvelgameobjects/GameCommand.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/OfficeCommand.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/PollController.h"
#include "orvelgameobjects/Ship.h"
#include "orvelgameobjects/ShipCommand.h"
#include "orvelgameobjects/SimGameCommands.h"
#include "playcore/SimCommand.h"
#include "playcore/SimulationController.h"
#include "orvelgameobjects/TradeCommands.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_OrvelCommandServer, playcore::cl_CommandServer, 0)

namespace {

// The dynasty an object belongs to: a dynasty to itself, a game object to its owner; -1 for
// nobody (no object, or one that is no game object).
int OwnerOf(cl_OrvelWorld& world, int id) {
  playcore::cl_SimObject* object = world.GetObjectByID(id);
  if (yarvo::DynamicCast<cl_Dynasty>(object)) return id;
  if (auto* owned = yarvo::DynamicCast<cl_OrvelObject>(object)) return owned->GetDynastyId();
  return -1;
}

// Whether the object exists as a game object and holds an inventory of the type.
bool HoldsInventory(cl_OrvelWorld& world, int id, en_InventoryType type) {
  auto* object = yarvo::DynamicCast<cl_OrvelObject>(world.GetObjectByID(id));
  return object && object->GetInventory(type);
}

// The economy's commands ask more than that nobody else's objects are touched: what a dynasty
// does itself (its own commands, its trades) only the dynasty's player may order, and what
// works on an object (production, removal, upgrades) only the player whose dynasty owns it.
// `playing` is the player's dynasty, -1 for none.
bool MayIssue(cl_OrvelWorld& world, int playing, playcore::cl_SimCommand const& command) {
  int const target = command.GetTarget();
  if (dynamic_cast<cl_DynastyCommand const*>(&command)) return playing > 0 && target == playing;
  if (auto const* trade = dynamic_cast<cl_SimTradeCommand const*>(&command)) {
    return playing > 0 && target == playing && trade->GetItemCnt() >= 0 &&
           HoldsInventory(world, trade->GetSourceID(), trade->GetSourceInventoryType()) &&
           HoldsInventory(world, trade->GetDestID(), trade->GetDestInventoryType());
  }
  bool const ownTarget = playing > 0 && OwnerOf(world, target) == playing;
  // A dialog answer reaches a quest only from the player whose dynasty the quest asked (its
  // actor's), and a cutscene only from a player who has a sim in it.
  if (dynamic_cast<playcore::cl_SimUserInputCommand const*>(&command)) {
    playcore::cl_SimObject* asked = world.GetObjectByID(target);
    if (auto* quest = yarvo::DynamicCast<cl_QuestObject>(asked)) {
      return playing > 0 && OwnerOf(world, quest->GetActorID()) == playing;
    }
    if (auto* cutscene = yarvo::DynamicCast<cl_Cutscene>(asked)) {
      for (int32_t id : cutscene->GetParticipants()) {
        if (playing > 0 && OwnerOf(world, id) == playing) return true;
      }
      return false;
    }
  }
  auto const own = [&world, playing](int id) { return playing > 0 && id != 0 && OwnerOf(world, id) == playing; };
  // Politics: the applying or requesting sim is the player's own, and only the holder's
  // dynasty takes its holder out of office.
  if (auto const* office = dynamic_cast<cl_OfficeCommand const*>(&command)) {
    if (!own(office->m_iSimID)) return false;
    if (office->m_iType != cl_OfficeCommand::EN_REMOVE) return true;
    auto* tree = yarvo::DynamicCast<cl_OfficeTree>(world.GetObjectByID(target));
    cl_Office* held = tree ? tree->GetOffice(office->m_uLevel, office->m_uIndex) : nullptr;
    return held && own(held->GetHolderID());
  }
  // A bribe is paid by the player's own sim; a vote is fixed only for the player's own voter of
  // the poll, named by its index in the poll's list.
  if (auto const* event = dynamic_cast<cl_EventCommand const*>(&command)) {
    auto* poll = yarvo::DynamicCast<cl_PollController>(world.GetObjectByID(target));
    if (!poll) return false;
    switch (event->GetType()) {
      case cl_EventCommand::EN_BRIBE: {
        int initiator = 0;
        return event->GetValueInt("InitiatorID", initiator) && own(initiator);
      }
      case cl_EventCommand::EN_RECOMPUTE:
      case cl_EventCommand::EN_RECOMPUTE_TOO:
        return true;
      case cl_EventCommand::EN_FIX_VOTE: {
        int voter = -1;
        if (!event->GetValueInt("VoterID", voter) || voter < 0 || voter >= poll->GetVoterCnt()) return false;
        cl_PollController::st_Voter const* entry = poll->GetVoter(voter);
        return entry && own(entry->simID);
      }
      default:
        return false;
    }
  }
  // An accusation is brought by the player's own sim before a court.
  if (auto const* accusation = dynamic_cast<cl_CourtCommand const*>(&command)) {
    return accusation->m_iType == cl_CourtCommand::EN_ACCUSE && own(accusation->m_iAccuserID) &&
           yarvo::DynamicCast<cl_Court>(world.GetObjectByID(target)) != nullptr;
  }
  // A sim is trained, made to forget, given abilities or renamed only by the player whose
  // dynasty it belongs to: a sim of nobody is nobody's to change.
  if (dynamic_cast<cl_SimProductionCommand const*>(&command) ||
      dynamic_cast<cl_SimInventoryRemoveItemCommand const*>(&command) ||
      dynamic_cast<cl_SimGameCommand const*>(&command) || dynamic_cast<cl_SimChangeNameCommand const*>(&command)) {
    return ownTarget;
  }
  if (auto const* order = dynamic_cast<cl_BuildingCommand const*>(&command)) {
    // An escort is hired for a cart of the player's own and paid by its dynasty: a cart of
    // nobody has no one to pay.
    if (order->m_Code == cl_BuildingCommand::EN_CODE_ESCORT_SIZE) {
      return ownTarget && yarvo::DynamicCast<cl_Cart>(world.GetObjectByID(target)) != nullptr;
    }
    // The computer player's switches are set only on a building of the player's own dynasty:
    // nobody may hand over another's building, or one of nobody, to automatic management.
    if (order->m_Code == cl_BuildingCommand::EN_CODE_AI_SETTING) return ownTarget;
    // A credit is taken only by a sim of the player's own dynasty.
    if (order->m_Code == cl_BuildingCommand::EN_CODE_TAKE_CREDIT) {
      int sim = 0;
      return !order->GetValueInt(cl_BuildingCommand::kSimID, sim) || (playing > 0 && OwnerOf(world, sim) == playing);
    }
    return true;
  }
  if (auto const* upgrade = dynamic_cast<cl_SetImpactCommand const*>(&command)) {
    // A negative price would pay the buyer; an endless or undefined one would spoil the money.
    auto const sound = [](float value) { return std::isfinite(value) && value >= 0.0f; };
    return ownTarget && sound(upgrade->GetPrice()) && sound(upgrade->GetValue());
  }
  // Crew and fire orders go only to the player's own ship; a negative crew would earn the owner
  // the wages it should pay.
  if (auto const* order = dynamic_cast<cl_ShipCommand const*>(&command)) {
    bool const ship = yarvo::DynamicCast<cl_Ship>(world.GetObjectByID(target)) != nullptr;
    return ownTarget && ship && (order->GetCode() != cl_ShipCommand::EN_SHIPCMD_CREW || order->GetParameter() >= 0);
  }
  return true;
}

}  // namespace

bool cl_OrvelCommandServer::MayPlayerActFor(cl_OrvelWorld& world, int playerID, playcore::cl_SimCommand const& command) {
  int const playing = yarvo::DynamicCast<cl_Dynasty>(world.GetObjectByID(playerID)) ? playerID : -1;
  auto const allowed = [playing](int dynasty) { return dynasty < 1 || dynasty == playing; };
  if (!allowed(OwnerOf(world, command.GetTarget()))) return false;
  if (auto const* game = dynamic_cast<i_GameCommand const*>(&command)) {
    if (game->GetActingSimID() != 0 && !allowed(OwnerOf(world, game->GetActingSimID()))) return false;
    if (!allowed(game->GetActingDynastyID())) return false;
  }
  // The world's own command that deletes an object acts for that object.
  kernel::cl_String type;
  int deleted = 0;
  if (command.GetValueString("Type", type) && kernel::EqualsNoCase(type.GetBuffer() ? type.GetBuffer() : "", "DelObj") &&
      command.GetValueInt("ID", deleted) && !allowed(OwnerOf(world, deleted))) {
    return false;
  }
  return MayIssue(world, playing, command);
}

bool cl_OrvelCommandServer::MayActFor(st_ClientInfo const& client, playcore::cl_SimCommand const& command) {
  if (!cl_CommandServer::MayActFor(client, command)) return false;
  auto* world = yarvo::DynamicCast<cl_OrvelWorld>(m_pController ? m_pController->GetWorld() : nullptr);
  // Without a game world there is nothing a dynasty owns.
  return !world || MayPlayerActFor(*world, client.m_HostID, command);
}

}  // namespace yarvo::orvelgameobjects
