-- A measure whose Run sleeps inside a nested call, so that a savegame catches it asleep.
local function note(text)
  simtrace = (simtrace or "") .. text .. ";"
end

local function nap(seconds)
  note("nap")
  Sleep(seconds)
  note("awake")
end

function Run()
  note("Run")
  nap(2.0)
  note("RunEnd")
end

function CleanUp()
  note("CleanUp")
end
