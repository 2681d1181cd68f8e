-- Flirting with the courted sim ("Destination"): courting action 0.
Include("Library/courting.lua")

function Run()
  CourtingAction(0)
end

-- Whatever comes first ends the action; the courtship itself goes on.
function OnInterrupt()
end
