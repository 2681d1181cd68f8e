-- A measure whose Run sleeps inside a nested call, so that a savegame catches it asleep. The
-- function it sleeps in and the one that notes its steps are local to this file.
local function note(text)
  simtrace = (simtrace or "") .. text .. ";"
end

local function nap(seconds)
  note("Sleep.nap")
  Sleep(seconds)
  note("Sleep.awake")
end

function Run()
  note("Sleep.Run")
  nap(2.0)
  note("Sleep.RunEnd")
end

function CleanUp()
  note("Sleep.CleanUp")
end
