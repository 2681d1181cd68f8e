-- A measure that notes each of its steps in the global "simtrace". "road_init_result" decides
-- what Init returns (nil: true).
local function note(text)
  simtrace = (simtrace or "") .. text .. ";"
end

function InitTarget()
  note("InitTarget")
end

function Init()
  note("Init")
  if road_init_result == false then
    return false
  end
  return true
end

function Run()
  note("Run")
  return "ran"
end

function CleanUp()
  note("CleanUp")
end

-- An interrupt may ask its own measure to stop: that waits until the handler has ended.
function OnInterrupt(alias)
  note("OnInterrupt")
  TestStopMeasure()
end

function OnRejected(alias)
  note("OnRejected " .. (alias or ""))
end

function OnDeath_Friend(alias)
  note("OnDeath_Friend " .. (alias or ""))
end

function Greet()
  note("Greet")
  return 7
end
