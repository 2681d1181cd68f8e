-- The first state of the game. A windowed game shows the start screen until a key, a mouse
-- button's release or its seven seconds end it, then goes on to the game (the start menu takes
-- its place once it exists); a run without a display, or one of a number of days, goes straight
-- on.
local kHello = "\\Application\\Game\\HelloCtrl"

function Init()
  -- A test run of the renderer ("TestSuite=1") goes to its scene instead of a game.
  if this:GetValueInt("TestSuite") == 1 then
    this:ChangeGameState("TestSuite")
    return
  end
  if this:GetValueInt("ShowStartScreen") ~= 1 then
    this:ChangeGameState("Game")
    return
  end
  this:AttachModule("HelloCtrl", "cl_HelloController")
  local hello = FindNode(kHello)
  if hello then hello:SetValueString("NextGameState", "Game") end
  if not hello or not this:EnableModule("HelloCtrl", 0) then
    this:ChangeGameState("Game")
    return
  end
  LogMessage("CompanyLogo: the start screen is shown")
end

-- Looks a few times a second whether the picture went by its time: the screen itself asks for
-- no state then. A key ends the screen from inside the module, which leaves this state at once.
function Idle()
  if this:GetValueInt("TestSuite") == 1 then return end
  while true do
    local hello = FindNode(kHello)
    if not hello or hello:GetValueInt("Enabled") ~= 1 then
      this:ChangeGameState("Game")
      return
    end
    Sleep(0.1)
  end
end

-- Only disabled: a key ends the screen from inside the module, which must not go while it runs.
function CleanUp()
  if FindNode(kHello) then
    this:DisableModule("HelloCtrl")
    LogMessage("CompanyLogo: the start screen has ended")
  end
end
