-- Walking somewhere: the mover walks to the measure's destination (a place or an object) and the
-- measure ends when it gets there or cannot.
function Run()
  if AliasExists("Destination") and CFollow("", "Destination", 1, "", 0, false, true) then
    WaitForMessage("WaitForTask")
  end
end

-- Any other order takes the walk's place.
function OnInterrupt()
end
