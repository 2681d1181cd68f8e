/*
 * Registers the settlement class and finds a town's market by looking up its child node named
 * "Market". The result is null when there is no such child or it is of another type.
 */
#include "orvelgameobjects/Settlement.h"

#include "orvelgameobjects/Market.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_Settlement, cl_OrvelObject, 9)

cl_Settlement::cl_Settlement() = default;
cl_Settlement::~cl_Settlement() = default;

cl_Market const* cl_Settlement::GetLocalMarket() const { return yarvo::DynamicCast<cl_Market>(FindChild("Market")); }

cl_Market* cl_Settlement::GetLocalMarket() { return yarvo::DynamicCast<cl_Market>(FindChild("Market")); }

}  // namespace yarvo::orvelgameobjects
