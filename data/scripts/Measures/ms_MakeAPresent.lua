-- A present for the courted sim ("Destination"): courting action 3.
Include("Library/courting.lua")

function Run()
  CourtingAction(3)
end

-- Whatever comes first ends the action; the courtship itself goes on.
function OnInterrupt()
end
