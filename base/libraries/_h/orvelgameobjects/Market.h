// A settlement's market: stock, prices and every transfer of goods against money.
// Holds only what the game-object base and the world root read so far; it grows in place.
#pragma once

#include "orvelgameobjects/OrvelObject.h"

namespace yarvo::orvelgameobjects {

enum en_InventoryType : int32_t;

// Transfer of goods against money

// The outcome of a transfer; scripts know the same names as constants.
enum en_TransferResult : int32_t {
  TRANSFER_RESULT_UNKNOWN = 0,  // never returned: the initial value of commands
  TRANSFER_SUCCESS = 1,
  TRANSFER_ERROR_ILLEGAL = 2,
  TRANSFER_ERROR_NO_MARKET = 3,
  TRANSFER_ERROR_ILLEGAL_ITEM = 4,
  TRANSFER_ERROR_OUT_OF_RANGE = 5,
  TRANSFER_ERROR_ILLEGAL_EXECUTER = 6,
  TRANSFER_ERROR_NO_ITEM_AT_SOURCE = 7,
  TRANSFER_ERROR_NO_SPACE_AT_DEST = 8,
  TRANSFER_ERROR_ACCESS_DENIED = 9,
  TRANSFER_ERROR_NOT_COMPLETE_TRANSFER = 10,
  TRANSFER_ERROR_NOT_ENOUGH_MONEY = 11,
  TRANSFER_ERROR_INVALID_ITEM = 12,
};

class cl_Market : public cl_OrvelObject {
  YARVO_DECLARE_CLASS()

 public:
  cl_Market();
  ~cl_Market() override;
  char const* NameOfClass() const override { return "cl_Market"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelObject"; }

  bool IsMarket() override { return true; }
  cl_Market const* GetMarket() const override { return this; }
  cl_Market* GetMarket() override { return this; }

  // Transfer of goods against money
  // Moves up to `count` units of the item from the seller's inventory to the buyer's against
  // money. `movedCount` and `paidAmount` (each may be null) start at 0. So far no market holds
  // records of items: every transfer is refused with TRANSFER_ERROR_ILLEGAL_ITEM.
  static en_TransferResult Transfer(cl_OrvelObject* actor, cl_OrvelObject* buyer, cl_OrvelObject* seller,
                                    en_InventoryType sourceType, en_InventoryType destType, int item, int count,
                                    bool allOrNothing, int* movedCount, int* paidAmount, bool checkRange);
};

}  // namespace yarvo::orvelgameobjects
