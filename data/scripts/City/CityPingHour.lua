-- The town's hourly script, run at the end of every hourly ping of a town (not of a trading
-- post). It counts the hours the town has seen in its property "HoursSeen".

function Run()
  local hours = 0
  if HasProperty("", "HoursSeen") then
    hours = GetProperty("", "HoursSeen")
  end
  SetProperty("", "HoursSeen", hours + 1)
end
