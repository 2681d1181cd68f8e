-- The plans of a fishing hut's boat ("SHIP") run by a computer player: it keeps to its fishing
-- ground.

function Weight()
  return 1
end

function Execute()
  return true
end
