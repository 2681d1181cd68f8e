-- The town level (1 trading post, 2 village, 3 small town, 4 town, 5 capital, 6 imperial
-- capital), which the engine asks of this script: at the world's set-up for the level a town
-- starts with, and every game hour for the level it should have. The town keeps the level it
-- is meant to reach in its property "TargetLevel", which the scenario and the town's events set;
-- a town without one starts as a village and stays at its level.

local function target(default)
  if HasProperty("", "TargetLevel") then
    return GetProperty("", "TargetLevel")
  end
  return default
end

function CalcStartupLevel()
  return target(2)
end

function CalcNewLevel()
  if HasProperty("", "Level") then
    return target(GetProperty("", "Level"))
  end
  return target(2)
end

-- Told after every change of level; the town remembers its level for the hourly answer.
function SetNewLevel(old, new)
  SetProperty("", "Level", new)
end
