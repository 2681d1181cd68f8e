-- An object script with every callback: each run is noted in the global "simtrace", an event
-- function's with whether the event came along as its argument.
local function note(text)
  simtrace = (simtrace or "") .. text .. ";"
end
function Init()
  note("Init")
end
function CleanUp()
  note("CleanUp")
end
function OnPhysicsEvent()
  note("OnPhysicsEvent")
end
function OnTimerEvent()
  note("OnTimerEvent")
end
function OnSimException(event)
  note("OnSimException" .. (event and " event" or ""))
end
function OnTollGate(event)
  note("OnTollGate" .. (event and " event" or ""))
end
