-- A cutscene of the tests: questions for the player, and functions with every kind of result.

function Ask(name)
  TestAskPlayer()
  WaitForMessage("WaitForGUI")
  SetData(name, GetData("Answer"))
end

function Yes()
  return true
end

function No()
  return false
end

function Number()
  return 3
end

function Nothing()
end

function CleanUp()
end
