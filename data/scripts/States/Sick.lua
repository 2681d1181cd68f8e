-- The state "sick": runs while an object is sick. It notes its steps in the global "statetrace"
-- and, while it lasts, counts the object's sick hours. A sick object takes no notice of the
-- deeds it sees (the state impact "no_action") and carries the impact "Sickness" until it is
-- well again. Where the game's functions are not bound (a bare test world) it only notes.
local function note(text)
  statetrace = (statetrace or "") .. text .. ";"
end

function Init()
  note("Sick.Init")
  if SetStateImpact then
    SetStateImpact("no_action")
    AddImpact("", "Sickness", 1, -1)
  end
end

-- The game timer, kept in the state's own data, ends each sick hour; it outlives a save.
function Run()
  note("Sick.Run")
  local hours = 0
  if StartGameTimer then
    StartGameTimer(1)
  end
  while true do
    Sleep(1.0)
    if CheckGameTimerEnd and CheckGameTimerEnd() then
      hours = hours + 1
      StartGameTimer(1)
    end
  end
end

function CleanUp()
  note("Sick.CleanUp")
  if ClearStateImpact then
    ClearStateImpact("no_action")
    RemoveImpact("", "Sickness")
  end
end
