-- The mine's prototype script. Placement asks "CheckPosition" before a mine is built in the open,
-- with the aliases "Position" (the place), "PositionEntry" (its entry) and, when a dynasty builds,
-- "Dynasty". A text refuses the place with that text as the player's reason, an empty text
-- accepts it at once, and no answer leaves the decision to the ground.

function CheckPosition()
  if not AliasExists("Dynasty") then
    return "@LBUILDING_MINE_NEEDS_OWNER@TEine Mine braucht eine Dynastie"
  end
end

-- Adds one to the mine's counting property `name` (absent counts as 0).
local function CountUp(name)
  local count = 0
  if HasProperty("", name) then
    count = GetProperty("", name)
  end
  SetProperty("", name, count + 1)
end

-- Run every game hour while the mine stands ready: it counts the hours it has seen in its
-- property "HoursSeen".
function PingHour()
  CountUp("HoursSeen")
end

-- Run once when a dynasty buys the mine (scheduled, so it may wait for frames): it counts its
-- purchases in its property "TimesBought".
function Run()
  CountUp("TimesBought")
end

-- A new mine needs nothing beyond the standard equipment, and a level-up nothing of its own.
function Setup()
end

function OnLevelUp()
end
