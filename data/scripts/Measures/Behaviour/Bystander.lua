-- A bystander of a fight: at most two run away from each kind of fight in all, and nobody is
-- asked twice about one fight.
function Run()
  return "-Flee:2"
end
