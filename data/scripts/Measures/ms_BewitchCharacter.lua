-- Bewitching the courted sim ("Destination"): courting action 5.
Include("Library/courting.lua")

function Run()
  CourtingAction(5)
end

-- Whatever comes first ends the action; the courtship itself goes on.
function OnInterrupt()
end
