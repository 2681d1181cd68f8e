-- The start state of the test games: notes each function it runs in the global "trace".
function Init()
  trace = (trace or "") .. "StartUp.Init;"
end
function Render()
  trace = (trace or "") .. "StartUp.Render;"
end
function Physics()
  trace = (trace or "") .. "StartUp.Physics;"
end
function Idle()
  trace = (trace or "") .. "StartUp.Idle;"
end
function CleanUp()
  trace = (trace or "") .. "StartUp.CleanUp;"
end
