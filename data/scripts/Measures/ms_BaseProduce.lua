-- A worker's production at its workplace (the alias "Destination"). The building advances its
-- running productions every five game minutes with the workers who run this measure, so the
-- worker only has to stay at it; the measure ends when it is stopped (closing time, an order, a
-- need). While it runs the worker counts as producing there.
function Run()
  if not AliasExists("Destination") then
    return
  end
  StartProduction("", "Destination")
  while true do
    Sleep(5.0)
  end
end

function CleanUp()
  StopProduction("")
end
