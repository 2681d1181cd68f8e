-- A quest whose "Start" and "End" each take a game second or so, so that a world can be saved
-- while either runs ("End" a little longer: it starts at a quest update and must end between two). Each counts its call in a property of the source once its second is over
-- ("Started", "Ended"); "Run" waits for the player's answer and notes it as "Answer"; the source's
-- property "Done" answers CheckEnd.

local function Count(name)
  local count = 0
  if HasProperty("Source", name) then
    count = GetProperty("Source", name)
  end
  SetProperty("Source", name, count + 1)
end

function CheckStart()
  return true
end

function Start()
  Sleep(1)
  Count("Started")
end

function Run()
  WaitForMessage("WaitForGUI")
  SetProperty("Source", "Answer", GetData("LastButton") or 0)
end

function CheckEnd()
  return HasProperty("Source", "Done") and GetProperty("Source", "Done") == 1
end

function End()
  Sleep(1.2)
  Count("Ended")
end
