-- A player's measure whose Init waits until the player has chosen "Chosen" on a panel (no
-- filter).
function Init()
  simtrace = (simtrace or "") .. "Select.Init;"
  TestWaitForSelection("Chosen", nil)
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
