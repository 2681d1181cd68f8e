#include "orvelgameobjects/Market.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_Market, cl_OrvelObject, 8)

cl_Market::cl_Market() = default;
cl_Market::~cl_Market() = default;

}  // namespace yarvo::orvelgameobjects

// Transfer of goods against money

namespace yarvo::orvelgameobjects {

en_TransferResult cl_Market::Transfer(cl_OrvelObject* /*actor*/, cl_OrvelObject* /*buyer*/,
                                      cl_OrvelObject* /*seller*/, en_InventoryType /*sourceType*/,
                                      en_InventoryType /*destType*/, int /*item*/, int /*count*/,
                                      bool /*allOrNothing*/, int* movedCount, int* paidAmount,
                                      bool /*checkRange*/) {
  if (movedCount) *movedCount = 0;
  if (paidAmount) *paidAmount = 0;
  return TRANSFER_ERROR_ILLEGAL_ITEM;
}

}  // namespace yarvo::orvelgameobjects
