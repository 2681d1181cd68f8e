-- The plans of a mine run by a computer player: its workers keep to the production the labour
-- planner chose.

function Weight()
  return 1
end

function Execute()
  return true
end
