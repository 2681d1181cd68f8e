-- A damaged public building repairing itself: its craftsmen work on it for a game hour. Counted
-- in the building's property "Repairs".
function Run()
  local repairs = 0
  if HasProperty("", "Repairs") then
    repairs = GetProperty("", "Repairs")
  end
  SetProperty("", "Repairs", repairs + 1)
  Sleep(60.0)
end
