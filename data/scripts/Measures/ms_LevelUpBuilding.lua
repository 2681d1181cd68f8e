-- A managed building rises to the next level: the prototype chosen by the labour planner is in
-- the data value "Proto".
function Run()
  local proto = GetData("Proto")
  if proto and proto > 0 then
    BuildingInternalLevelUp("", proto)
  end
end
