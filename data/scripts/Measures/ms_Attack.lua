-- Attacking: the owner opens a battle against its target ("Destination"), or joins the one the
-- target is in, and fights it until the fight ends; then it leaves the battle.
function Run()
  if not AliasExists("Destination") then
    return
  end
  if BattleJoin("", "Destination", true) < 0 then
    return
  end
  if CFight("", "Destination", "fight", "Fight") then
    WaitForMessage("WaitForTask")
  end
  BattleLeave("")
end

-- The fight ends with the measure.
function OnInterrupt()
end
