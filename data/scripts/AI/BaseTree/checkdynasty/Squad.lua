-- The chosen family member ("SIM") gathers a squad with one of the dynasty's idle workers near
-- it and leads it to the dynasty's nearest building in its town, through the plan tree "Squad".
-- A dynasty runs one squad at a time.
Include("Library/ai.lua")

-- Farms, mines and rangers' huts.
local kFieldWork = {[3] = true, [12] = true, [18] = true}

-- Whether the sim stands where a walk of its last squad found no way from: the squad's measure
-- notes that place ("NoPathFrom", the world position to the whole unit).
local function Stuck(sim)
  local x, _, z = GetWorldPositionXYZ(sim)
  return x ~= nil and GetProperty(sim, "NoPathFrom") == math.floor(x) .. "/" .. math.floor(z)
end

function Weight()
  if SquadGet("SIM", "Running") or not DynastyFindIdleWorker("dynasty", 0, -1, "Recruit") then
    return 0
  end
  return 1
end

function Execute()
  if not DynastyFindIdleWorker("dynasty", 0, -1, "Recruit") or
     not AINearestOwnBuilding("SIM", "dynasty", "Goal", 2500) then
    return false
  end
  -- A recruit in another town would follow its leader further than an errand goes; one who
  -- works the fields of a farm, mine or ranger's hut may stand where no path leads away.
  if SimGetWorkingPlace("Recruit", "RecruitsWork") and
     kFieldWork[BuildingGetType("RecruitsWork")] then
    return false
  end
  -- A recruit that found no way to its last squad's leader from where it still stands would fail
  -- again the same way.
  if Stuck("Recruit") then
    return false
  end
  local apart = GetDistance("SIM", "Recruit")
  if apart < 0 or apart > 2500 then
    return false
  end
  if not AIExecutePlan("SIM", "Squad", "Member", "Recruit", "Destination", "Goal") then
    return false
  end
  LogMessage("AI plan Squad: dynasty " .. GetID("dynasty") .. " gathers a squad")
  return true
end
