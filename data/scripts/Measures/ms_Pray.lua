-- A prayer: the need for faith (need 3) is stilled and faith grows, twice as much in the sim's own
-- church as elsewhere; faith stops at 100.
function Run()
  Sleep(3.0)
  local gain = 5
  if SimGetChurch("", "Church") and SimGetAssignedAreaID("") == GetID("Church") then
    gain = 10
  end
  local faith = SimGetFaith("")
  if faith < 0 then
    return
  end
  faith = faith + gain
  if faith > 100 then
    faith = 100
  end
  SimSetFaith("", faith)
  SatisfyNeed("", 3, 20)
end

function OnInterrupt()
end
