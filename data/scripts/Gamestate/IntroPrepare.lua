-- Clean-up of what the intro prepared.
function CleanUp()
  trace = (trace or "") .. "IntroPrepare.CleanUp;"
end
