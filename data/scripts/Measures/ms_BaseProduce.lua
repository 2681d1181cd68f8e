-- A worker's production at its workplace (the alias "Destination"). The building advances its
-- running productions every five game minutes with the workers who run this measure, so the
-- worker only has to stay at it; the measure ends when it is stopped (closing time, an order, a
-- need).
function Run()
  if not AliasExists("Destination") then
    return
  end
  while true do
    Sleep(5.0)
  end
end
