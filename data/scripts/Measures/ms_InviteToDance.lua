-- A dance with the courted sim ("Destination"): courting action 2.
Include("Library/courting.lua")

function Run()
  CourtingAction(2)
end

-- Whatever comes first ends the action; the courtship itself goes on.
function OnInterrupt()
end
