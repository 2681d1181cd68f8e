-- The sample campaign's first mission: the player's dynasty is to hold some money.

function CheckStart()
  return true
end

function Start()
end

function CheckEnd()
  return HasProperty("Source", "Won") and GetProperty("Source", "Won") == 1
end

function End()
end
