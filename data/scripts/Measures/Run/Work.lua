-- A measure that works until it is stopped, noting each step in the global "simtrace".
local function note(text)
  simtrace = (simtrace or "") .. text .. ";"
end

function Init()
  note("Work.Init")
  return true
end

function Run()
  note("Work.Run")
  while true do
    Sleep(1.0)
  end
end

function CleanUp()
  note("Work.CleanUp")
end

function OnInterrupt(alias)
  note("Work.OnInterrupt")
end

function OnDeath(alias)
  note("Work.OnDeath " .. (alias or ""))
end

-- Run on another object through a command of this measure.
function Greet()
  note("Work.Greet")
end
