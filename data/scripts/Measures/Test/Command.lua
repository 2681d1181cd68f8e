-- A measure whose Run sends its object's helper on an errand and waits until the errand has
-- ended; the errand runs on the helper and takes a while.
function Run()
  simtrace = (simtrace or "") .. "Command.Run;"
  TestSendCommand("helper", "Errand")
  WaitForMessage("WaitForCommand")
  simtrace = (simtrace or "") .. "Command.Done;"
end

function Errand()
  simtrace = (simtrace or "") .. "Command.Errand;"
  Sleep(1.0)
  simtrace = (simtrace or "") .. "Command.ErrandDone;"
end

function CleanUp()
  simtrace = (simtrace or "") .. "Command.CleanUp;"
end
