#include "orvelgameobjects/Market.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_Market, cl_OrvelObject, 8)

cl_Market::cl_Market() = default;
cl_Market::~cl_Market() = default;

}  // namespace yarvo::orvelgameobjects
