-- A bath with the courted sim ("Destination"): courting action 7.
Include("Library/courting.lua")

function Run()
  -- Clean afterwards, both of them.
  if CourtingAction(7) then
    SatisfyNeed("", 6, 50)
    SatisfyNeed("Destination", 6, 50)
  end
end

-- Whatever comes first ends the action; the courtship itself goes on.
function OnInterrupt()
end
