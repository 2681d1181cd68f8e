-- A quest whose every step its source decides: the source's properties "CanStart" and "Done"
-- answer CheckStart and CheckEnd, and each function counts its calls in a property of the
-- source ("Bound", "Started", "Ran", "Ended"). "Start" and "End" take a frame of the script
-- manager each; "Run" waits for the player's answer (the button pressed) and
-- notes it as "Answer".

local function Count(name)
  local count = 0
  if HasProperty("Source", name) then
    count = GetProperty("Source", name)
  end
  SetProperty("Source", name, count + 1)
end

function Bind()
  Count("Bound")
  return true
end

function CheckStart()
  return HasProperty("Source", "CanStart") and GetProperty("Source", "CanStart") == 1
end

function Start()
  Count("Started")
  Sleep(0.1)
end

function Run()
  Count("Ran")
  WaitForMessage("WaitForGUI")
  SetProperty("Source", "Answer", GetData("LastButton") or 0)
end

function CheckEnd()
  return HasProperty("Source", "Done") and GetProperty("Source", "Done") == 1
end

function End()
  Count("Ended")
  Sleep(0.1)
end
