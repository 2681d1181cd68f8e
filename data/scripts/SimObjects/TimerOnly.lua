-- An object script with only a timer callback: each run is noted in the global "simtrace".
function OnTimerEvent()
  simtrace = (simtrace or "") .. "OnTimerEvent;"
end
