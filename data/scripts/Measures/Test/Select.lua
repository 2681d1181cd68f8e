-- A player's measure whose Init waits until a target is selected.
local function note(text)
  simtrace = (simtrace or "") .. text .. ";"
end

function Init()
  note("Init")
  TestWaitForSelection("Destination", "__F((Object.Property.Health > 0))")
  WaitForMessage("WaitForGUI")
  note("Selected")
  return true
end

function Run()
  note("Run")
end

function CleanUp()
  note("CleanUp")
end
