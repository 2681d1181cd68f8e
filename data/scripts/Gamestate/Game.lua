-- A running game: the key commands, then the world session starts the savegame or campaign that
-- the settings name (GAME/LoadGame, else GAME/Campaign). A game that cannot start ends.
function Init()
  this:AttachModule("GeneralInputCtrl", "cl_GeneralInputCtrl")
  this:EnableModule("GeneralInputCtrl", 0)
  this:AttachModule("WorldSessionCtrl", "cl_WorldSessionController")
  if not this:EnableModule("WorldSessionCtrl", 0) then
    LogError("Game: the world session did not start")
    this:SendCustomMessage("Game", "quit")
  end
  -- The screenshot key and movie capture.
  this:AttachModule("ScreenShotSaver", "cl_ScreenShotSaveCtrl")
  this:EnableModule("ScreenShotSaver", 0)
  -- The turn of each night, and the game's first fade-in from black.
  this:AttachModule("SeasonBlender", "cl_SeasonBlendController")
  this:EnableModule("SeasonBlender", 0)
end
