-- A damaged public building repairing itself: its craftsmen work on it for a game hour. Counted
-- in the building's property "Repairs". The repair then waits two game hours before the building
-- may start another (the hourly check asks the measure's repeat timer).
function Run()
  local repairs = 0
  if HasProperty("", "Repairs") then
    repairs = GetProperty("", "Repairs")
  end
  SetProperty("", "Repairs", repairs + 1)
  if SetMeasureRepeat then
    SetMeasureRepeat(2)
  end
  Sleep(60.0)
end
