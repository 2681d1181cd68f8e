-- Running from danger: the sim runs away from what it flees ("Destination") when it knows it,
-- else steps aside; then its behaviour takes over again.
function Run()
  local away = false
  if AliasExists("Destination") then
    away = GetFleePosition("", "Destination", 1000, "FleeTo")
  else
    away = GetEvadePosition("", 500, "FleeTo")
  end
  if away and CMoveTo("", "FleeTo", 2, "", 50, true) then
    WaitForMessage("WaitForTask")
  else
    Sleep(3.0)
  end
end

function OnInterrupt()
end
