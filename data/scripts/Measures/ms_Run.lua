-- Running somewhere: as the walk, at a run.
function Run()
  if AliasExists("Destination") and CFollow("", "Destination", 2, "", 0, false, true) then
    WaitForMessage("WaitForTask")
  end
end

-- Any other order takes the run's place.
function OnInterrupt()
end
