-- The first state of the game. Until the start screen and the start menu exist it goes straight
-- on to the game.
function Init()
  this:ChangeGameState("Game")
end
