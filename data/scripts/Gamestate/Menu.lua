-- A state without "Render" and without "CleanUp".
function Init()
  trace = (trace or "") .. "Menu.Init;"
end
function Idle()
  trace = (trace or "") .. "Menu.Idle;"
end
