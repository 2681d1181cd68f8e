-- The scripted module of the tests: notes in "moduleTrace" what reached it, and counts the turns
-- of its frame scripts.
function On_Enable()
  moduleTrace = (moduleTrace or "") .. "TestModule.Enable;"
end

function On_Disable()
  moduleTrace = (moduleTrace or "") .. "TestModule.Disable;"
end

function PhysicsFrame()
  while true do
    physicsTurns = (physicsTurns or 0) + 1
    Sleep(1)
  end
end

function RenderFrame()
  while true do
    renderTurns = (renderTurns or 0) + 1
    Sleep(1)
  end
end

function Idle()
  while true do
    idleTurns = (idleTurns or 0) + 1
    Sleep(1)
  end
end

function On_JUMP_PRESSED(value)
  moduleTrace = (moduleTrace or "") .. "JUMP_PRESSED " .. value .. ";"
end

function On_JUMP_RELEASED(value)
  moduleTrace = (moduleTrace or "") .. "JUMP_RELEASED " .. value .. ";"
end

function On__PRESSED(value)
  moduleTrace = (moduleTrace or "") .. "unbound PRESSED " .. value .. ";"
end

function On_Hello()
  moduleTrace = (moduleTrace or "") .. "Hello;"
end
