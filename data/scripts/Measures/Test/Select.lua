-- A player's measure whose Init waits until a target is selected.
function Init()
  simtrace = (simtrace or "") .. "Select.Init;"
  TestWaitForSelection("Destination", "__F((Object.Property.Health > 0))")
  WaitForMessage("WaitForGUI")
  simtrace = (simtrace or "") .. "Select.Selected;"
  return true
end

function Run()
  simtrace = (simtrace or "") .. "Select.Run;"
end

function CleanUp()
  simtrace = (simtrace or "") .. "Select.CleanUp;"
end
