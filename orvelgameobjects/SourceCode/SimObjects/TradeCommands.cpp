/*
 * Registers the trade, production, item removal and impact commands; of these only the trade
 * command derives from the result command.
 */
#include "orvelgameobjects/TradeCommands.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_SimTradeCommand, playcore::cl_SimResultCommand, 3)
YARVO_IMPLEMENT_CLASS(cl_SimProductionCommand, playcore::cl_SimCommand, 2)
YARVO_IMPLEMENT_CLASS(cl_SimInventoryRemoveItemCommand, playcore::cl_SimCommand, 0)
YARVO_IMPLEMENT_CLASS(cl_SetImpactCommand, playcore::cl_SimCommand, 0)

}  // namespace yarvo::orvelgameobjects
