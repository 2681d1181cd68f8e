-- A cutscene of the tests that counts how often its camera was shown and taken away.

function OnCameraEnable()
  local n = 0
  if HasData("Enabled") then
    n = GetData("Enabled")
  end
  SetData("Enabled", n + 1)
end

function OnCameraDisable()
  local n = 0
  if HasData("Disabled") then
    n = GetData("Disabled")
  end
  SetData("Disabled", n + 1)
end

function CleanUp()
end
