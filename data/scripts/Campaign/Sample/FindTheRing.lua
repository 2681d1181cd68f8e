-- A quest of the sample campaign: a townsman lost his ring and asks whoever talks to him to find
-- it. It asks nothing to start and is done once the actor has talked to him again.

function Bind()
  return true
end

function CheckStart()
  return true
end

function Start()
  SetData("Asked", 1)
end

function Run()
  SetData("Found", 1)
end

function CheckEnd()
  return HasData("Found")
end

function End()
  RemoveData("Asked")
end
