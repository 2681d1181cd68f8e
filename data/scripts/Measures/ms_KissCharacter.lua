-- A kiss for the courted sim ("Destination"): courting action 6.
Include("Library/courting.lua")

function Run()
  CourtingAction(6)
end

-- Whatever comes first ends the action; the courtship itself goes on.
function OnInterrupt()
end
