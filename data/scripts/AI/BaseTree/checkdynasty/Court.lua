-- The chosen family member ("SIM"), unmarried, seeks a spouse in its town: it takes a sim it may
-- court as its court lover through the first courting action, courts it with the action the
-- courtship favours most, and marries it once the courtship is full. A spouse joins the dynasty;
-- one of the class that the dynasty's AI finds the family lacking comes first, so that the
-- marriage widens the workshops its labour planner may buy for the family.
Include("Library/ai.lua")

local kFullProgress = 99
local kCourtingAge = 17
local kCandidates = 30
local kTownsfolk = "(Object.GetObjectsFromCity(Sim))AND(Object.MinAge(" .. kCourtingAge .. "))"

local function Courting()
  return SimGetCourtLover("SIM", "Lover")
end

-- Not married, not courting anybody, old enough.
local function MayCourt()
  return not SimGetSpouse("SIM") and SimGetAge("SIM") >= kCourtingAge
end

function Weight()
  if SquadGet("SIM", "Running") or SimGetSpouse("SIM") then
    return 0
  end
  if Courting() or MayCourt() then
    return 2
  end
  return 0
end

-- The first of the townsfolk the filter keeps that the member may court, as "Lover".
local function FirstCourtable(filter)
  local found = Find("SIM", "__F(" .. filter .. ")", "Suitor", kCandidates)
  for i = 0, found - 1 do
    if SimCanStartCourtLover("SIM", "Suitor" .. i) then
      return GetAliasByID(GetID("Suitor" .. i), "Lover")
    end
  end
  return false
end

local function FindLover()
  local wanted = AIFindGoodClass("SIM")
  if wanted > 0 and
     FirstCourtable(kTownsfolk .. "AND(Object.IsClass(" .. wanted .. "))") then
    return true
  end
  return FirstCourtable(kTownsfolk)
end

-- The action the courtship favours most; the first action when it favours none.
local function BestAction()
  local count, best = SimGetFavourableCourtingAction("SIM")
  if count and count > 0 and best then
    return best
  end
  return 0
end

function Execute()
  if not Courting() then
    return FindLover() and AIPlanStart("Court", "SIM", "Lover", CourtingId2Measure(0))
  end
  if SimGetProgress("SIM") >= kFullProgress then
    if not SimMarry("SIM", "Lover") then
      return false
    end
    LogMessage("AI plan Court: dynasty " .. GetID("dynasty") .. " marries")
    return true
  end
  return AIPlanStart("Court", "SIM", "Lover", CourtingId2Measure(BestAction()))
end
