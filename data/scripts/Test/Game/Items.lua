-- Items, inventories, transfers and goods actions on the sample world. Besides the sample's
-- aliases: "Market", the first town's market; "Bread" is item 3, and the player's character
-- carries goods in one slot of 3 pieces. "Loner" is a sim of no dynasty.
Include("Test/Binding/Cases.lua")

Count = function(...)
  local values = {...}
  return #values
end

function Run()
  local buy = ItemGetPriceBuy("Bread", "Market")
  local sell = ItemGetPriceSell(3, "Market")
  GetInventory("Sim", INVENTORY_STD, "Goods")
  failures = CheckRows({
    -- the item table
    {"no item's name", ItemGetName(-1), "???"},
    {"no item's category", ItemGetCategory(-1), 0},
    {"no item's type", ItemGetType(-1), -1},
    {"no item's label", ItemGetLabel(-1), "@L???"},
    {"an unknown name", ItemGetID("Juggling balls"), -1},
    {"by name", ItemGetID("Bread"), 3},
    {"its name", ItemGetName(3), "Bread"},
    {"singular", ItemGetLabel("Bread"), "_ITEM_Bread_NAME_+0"},
    {"plural", ItemGetLabel("Bread", false), "_ITEM_Bread_NAME_+1"},
    {"its type", ItemGetType("Bread"), ITEM_TYPE_NEED},
    {"its production amount", ItemGetProductionAmount("Bread"), 4},
    {"a whole buying price", buy > 0 and buy == math.floor(buy), true},
    {"a whole selling price", sell > 0 and sell == math.floor(sell), true},
    {"no market, no price", ItemGetPriceBuy("Bread", "Building"), -1},
    -- inventories: 5 into space for 3 adds 3
    {"space for 3", GetRemainingInventorySpace("Sim", "Bread"), 3},
    {"can add 3", CanAddItems("Sim", "Bread", 3), true},
    {"cannot add 4", CanAddItems("Sim", "Bread", 4), false},
    {"no inventory of a dynasty", CanAddItems("Dynasty", "Bread", 1), false},
    {"no inventory type 7", CanAddItems("Sim", "Bread", 1, 7), false},
    {"5 added as 3", AddItems("Sim", "Bread", 5), 1},
    {"3 held", GetItemCount("Sim", "Bread"), 3},
    {"nothing fits", AddItems("Sim", "Bread", 2), 0},
    {"one slot", InventoryGetSlotCount("Sim"), 1},
    {"3 to a slot", InventoryGetSlotSize("Sim", "Bread"), 3},
    {"no slot size of item 0", InventoryGetSlotSize("Sim", 0), -1},
    {"the slot's item", (InventoryGetSlotInfo("Sim", 0)), 3},
    {"slot -1 gives nothing", Count(InventoryGetSlotInfo("Sim", -1)), 0},
    {"slot 4 gives nothing", Count(InventoryGetSlotInfo("Sim", 4)), 0},
    {"one removed", RemoveItems("Sim", "Bread", 1), 1},
    {"5 removed as 2", RemoveItems("Sim", "Bread", 5), 2},
    {"nothing to remove", RemoveItems("Sim", "Bread", 5), 0},
    {"0 added", AddItems("Sim", "Bread", 0), 0},
    {"empty slots gone", RemoveEmptySlots("Sim") >= 0, true},
    {"the inventory handed back", AliasExists("Goods"), true},
    -- transfers: no game object as destination
    {"refill", AddItems("Sim", "Bread", 3), 1},
    {"to no game object", Transfer("Sim", "Sim", 0, "Goods", 0, "Bread", 1), 2},
    {"moves nothing", GetItemCount("Sim", "Bread"), 3},
    {"everything to the other", TransferItems("Sim", "Other"), true},
    {"nothing left", GetItemCount("Sim", "Bread"), 0},
    {"no access price of item -1", GetAccessPriceTake("Other", "Sim"), -1},
    {"no access price of count 0", GetAccessPriceGive("Other", "Sim", 3, 0), -1},
    {"free to take one's own", GetAccessPriceTake("Other", "Other", 3, 1, 0), 0},
    {"a cannon flies", ThrowObject("Sim", "Other", "Big CANNON", 0, "Ball", 0, 0, 0) >= 0, true},
    {"the ball handed back", AliasExists("Ball"), true},
    {"a torch flies", ThrowObject("Sim", "Other", "Torch", 0.5, "Torch", 0, 10, 0) >= 0, true},
    {"no model, no throw", ThrowObject("Sim", "Other", "", 0, nil, 0, 0, 0), -1},
    {"carried", CarryObject("Sim", "Hammer", true), true},
  })
  local result, moved = Transfer("Sim", "Sim", 0, "Goods", 0, "Bread", 1)
  transferred = result .. "/" .. moved
  -- a partial sale at a market stand: 5 asked, the 3 carried sold
  AddItems("Sim", "Bread", 3)
  result, moved = Transfer("Sim", "Sim", INVENTORY_STD, "Stand", INVENTORY_STD, "Bread", 5)
  sold = result .. "/" .. moved .. "/" .. GetItemCount("Sim", "Bread")
end
