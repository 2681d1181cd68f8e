-- The chosen family member ("SIM") walks over to the dynasty's nearest building in its town to
-- see how it fares.
Include("Library/ai.lua")

-- A squad's leader stays with its squad.
function Weight()
  if SquadGet("SIM", "Running") then
    return 0
  end
  return 1
end

function Execute()
  return AINearestOwnBuilding("SIM", "dynasty", "Goal", 2500) and
         AIPlanStart("Visit", "SIM", "Goal", "MoveTo")
end
