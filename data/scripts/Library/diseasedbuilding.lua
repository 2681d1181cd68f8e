-- A building struck by disease (its impact "InfectedByDisease" above 0) hears of everyone who
-- walks in or out; the movement controller calls these with the alias of the walker. The walker
-- carries "InDiseasedBuilding" while inside, so that the sickness rules can find who was exposed.

function onEnter(owner)
  SetProperty(owner, "InDiseasedBuilding", 1)
end

function onExit(owner)
  SetProperty(owner, "InDiseasedBuilding", 0)
end
