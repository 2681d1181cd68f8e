-- Shared functions of the computer players.

-- A task that moved an object was aborted; `state` is the task's state code.
function ShowMoveError(state)
  LogMessage("AI: move ended early, state " .. (state or "?"))
end

-- The building of the dynasty nearest to the sim, other than the one it is in and within `reach`
-- of it, as the alias `result`: a walk to a building of another town is longer than a plan's
-- errand. False when there is none.
AINearestOwnBuilding = function(sim, dynasty, result, reach)
  local inside = GetInsideBuildingID(sim)
  local best = -1
  local nearest = reach
  for i = 0, DynastyGetBuildingCount2(dynasty) - 1 do
    if DynastyGetBuilding2(dynasty, i, "AICandidate") and GetID("AICandidate") ~= inside then
      local distance = GetDistance(sim, "AICandidate")
      if distance >= 0 and distance < nearest then
        nearest = distance
        best = i
      end
    end
  end
  return best >= 0 and DynastyGetBuilding2(dynasty, best, result)
end

-- A plan starts the measure on the object (with the target as its destination) and notes it in
-- the log with the dynasty it plans for ("dynasty"): true when the measure started.
AIPlanStart = function(plan, object, target, measure)
  if MeasureRun(object, target, measure) ~= "ok" then
    return false
  end
  LogMessage("AI plan " .. plan .. ": dynasty " .. GetID("dynasty") .. " starts " .. measure)
  return true
end
