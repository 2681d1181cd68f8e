-- The developer's GUI test, started and stopped with S on the performance overlay: it runs
-- beside the game, one step a second, until it is stopped.
function GUITest()
  while true do
    Sleep(1)
  end
end
