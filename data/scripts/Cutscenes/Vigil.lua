-- A night's vigil for the sample campaign: the mourners keep watch for a game hour, counting the
-- quarter hours, and then the cutscene asks nothing more.

function Watch()
  for quarter = 1, 4 do
    Sleep(15)
    SetData("Quarters", quarter)
  end
end

function CleanUp()
end
