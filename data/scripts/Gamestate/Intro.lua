-- A state named with its file extension; its companion IntroPrepare.lua cleans up beside it.
function Init()
  trace = (trace or "") .. "Intro.Init;"
end
function Idle()
  trace = (trace or "") .. "Intro.Idle;"
end
function CleanUp()
  trace = (trace or "") .. "Intro.CleanUp;"
end
