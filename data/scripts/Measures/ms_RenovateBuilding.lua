-- A managed building renovated on its owner's money: its craftsmen work on it for a game hour.
-- Counted in the building's property "Renovations".
function Run()
  local renovations = 0
  if HasProperty("", "Renovations") then
    renovations = GetProperty("", "Renovations")
  end
  SetProperty("", "Renovations", renovations + 1)
  Sleep(60.0)
end
