// A shop that names its own price for whatever a buyer takes from its shelf: a town's and a
// market's seller whose price a test sets.
#pragma once

#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Inventory.h"

namespace objtest {

class cl_PricedShop : public yarvo::orvelgameobjects::cl_Building {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_PricedShop"; }
  char const* NameOfBaseClass() const override { return "cl_Building"; }
  int GetAccessPriceTake(int, int, yarvo::orvelgameobjects::cl_OrvelObject*,
                         yarvo::orvelgameobjects::en_InventoryType) const override {
    return m_Price;
  }
  int m_Price = 0;
};

}  // namespace objtest
