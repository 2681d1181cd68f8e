-- A town guard or a victim calls for help: the town looks for a wanted offender within the
-- caller's reach and, when one is found, the caller is told who it is ("Penalty" and "Offender").
function Run()
  if not CityGuardScan("", "Penalty") then
    return
  end
  if PenaltyGetOffender("Penalty", "Offender") then
    SetData("OffenderFound", 1)
  end
end

-- Calling for help gives way to anything more urgent.
function OnInterrupt()
end
