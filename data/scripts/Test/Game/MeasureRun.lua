-- A script that starts a measure on its own object: its turn ends there, so it notes an answer
-- only if it had one.
function RunOnSelf()
  local answer = MeasureRun("", nil, "DoNothing", true)
  if answer ~= nil then selfAnswer = answer end
  selfResumed = true
end
