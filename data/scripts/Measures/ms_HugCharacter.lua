-- A hug for the courted sim ("Destination"): courting action 4.
Include("Library/courting.lua")

function Run()
  CourtingAction(4)
end

-- Whatever comes first ends the action; the courtship itself goes on.
function OnInterrupt()
end
