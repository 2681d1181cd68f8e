/*
 * Supplies the definitions that the shop's class declaration macro calls for.
 */
#include "PricedShop.h"

namespace objtest {

YARVO_IMPLEMENT_CLASS(cl_PricedShop, yarvo::orvelgameobjects::cl_Building, 0)

}  // namespace objtest
