-- A player's measure whose Init waits for the player's choice of the alias "Chosen" with the
-- filter in the global "choose_filter" (a filter text or a filter ID).
-- The destination is asked for later, in Init.
function InitTarget()
end

function Init()
  simtrace = (simtrace or "") .. "Choose.Init;"
  TestWaitForSelection("Chosen", choose_filter)
  WaitForMessage("WaitForGUI")
  simtrace = (simtrace or "") .. "Choose.Chosen;"
  return true
end

function Run()
  simtrace = (simtrace or "") .. "Choose.Run;"
end

function CleanUp()
  simtrace = (simtrace or "") .. "Choose.CleanUp;"
end
