-- A trade at a market stand (the alias "Destination", whose goods are its town's market's): the
-- sim sells from its own goods the item the data value "Item" names, as many as "Count" says (1
-- when it says nothing), fewer when it carries fewer. When the trade sheet names the town's
-- market (the alias "Market"), the price one piece fetches there before the trade is kept in
-- "Price". The transfer's result and the pieces sold are kept in "Result" and "Sold".
function Run()
  local item = GetData("Item")
  if not item or not AliasExists("Destination") then
    return
  end
  local count = GetData("Count") or 1
  local carried = GetItemCount("", item, INVENTORY_STD)
  if carried < count then
    count = carried
  end
  if count < 1 then
    return
  end
  if AliasExists("Market") then
    SetData("Price", ItemGetPriceSell(item, "Market"))
  end
  local result, sold = Transfer("", "", INVENTORY_STD, "Destination", INVENTORY_STD, item, count)
  SetData("Result", result)
  SetData("Sold", sold)
end
