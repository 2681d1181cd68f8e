-- A measure whose Run sleeps inside a nested call, so that a savegame catches it asleep. A
-- suspended script is restored from its functions' names, so what it calls while it sleeps is
-- a global function, not a local one.
SuspendedNap = function(seconds)
  simtrace = (simtrace or "") .. "Sleep.nap;"
  Sleep(seconds)
  simtrace = (simtrace or "") .. "Sleep.awake;"
end

function Run()
  simtrace = (simtrace or "") .. "Sleep.Run;"
  SuspendedNap(2.0)
  simtrace = (simtrace or "") .. "Sleep.RunEnd;"
end

function CleanUp()
  simtrace = (simtrace or "") .. "Sleep.CleanUp;"
end
