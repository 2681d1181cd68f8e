-- Going somewhere: to a place or an object ("Destination"). At a building the mover takes the
-- first free of its entries ("Entry1" to "Entry3") and holds it while the measure lasts; the
-- measure's end frees it.
function Run()
  if not AliasExists("Destination") then
    return
  end
  local target = "Destination"
  if GetFreeLocatorByName("Destination", "Entry", 1, 3, "MoveToSpot", true) and
     BlockLocator("", "MoveToSpot") then
    target = "MoveToSpot"
  end
  if CMoveTo("", target, 1, "", 0, true) then
    WaitForMessage("WaitForTask")
  end
end

-- Any other order takes the move's place.
function OnInterrupt()
end
