-- The standard functions of a measure whose own scripts lack them, and the handlers of last
-- resort: an exception without a handler of its own and a death nobody handles.
function Init()
  return true
end

function Run()
end

function CleanUp()
end

function OnDeath(alias)
  LogMessage("Measure: death without a handler (" .. (alias or "") .. ")")
end

function OnException(alias)
  LogWarning("@Measure #W exception without a handler (" .. (alias or "") .. ")")
end
