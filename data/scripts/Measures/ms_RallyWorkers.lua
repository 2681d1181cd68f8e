-- A worker called to its building answers the call: it notes the building that called it and
-- comes. The building is the measure's target ("Destination"); a building's call of its workers
-- starts the measure without a target, and then the worker's working place is the one calling.
function Run()
  if not AliasExists("Destination") and not SimGetWorkingPlace("", "Destination") then
    return
  end
  SetProperty("", "RalliedTo", GetID("Destination"))
  Sleep(2.0)
end
