-- A compliment to the courted sim ("Destination"): courting action 1.
Include("Library/courting.lua")

function Run()
  CourtingAction(1)
end

-- Whatever comes first ends the action; the courtship itself goes on.
function OnInterrupt()
end
