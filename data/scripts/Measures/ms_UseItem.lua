-- An item measure: the sim uses up one piece of the item the data value "Item" names from its own
-- goods. "Used" keeps how many were taken (0 when it had none).
function Run()
  local item = GetData("Item")
  if not item then
    return
  end
  SetData("Used", RemoveItems("", item, 1, INVENTORY_STD))
end
