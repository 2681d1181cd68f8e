-- The courting actions (measures 950 to 957, numbered 0 to 7 as CourtingId2Measure names them):
-- the owner courts its target ("Destination"), taking it as its court lover first when it courts
-- nobody yet. The action's result takes effect after a while; a courtship that sinks too low ends
-- there. A courter that courts somebody else leaves the target alone. Assigned, not declared, so
-- that the name stays as it is for the measures that include this file.
CourtingAction = function(Action)
  if not AliasExists("Destination") then
    return false
  end
  if SimGetCourtLover("", "CourtLover") then
    if GetID("CourtLover") ~= GetID("Destination") then
      return false
    end
  elseif not SimCanStartCourtLover("", "Destination") or not SimSetCourtLover("", "Destination") then
    return false
  end
  local done, change = SimDoCourtingAction("", Action)
  Sleep(2.0)
  if not done then
    return false
  end
  -- False when the courtship ended.
  if not SimAddCourtingProgress("") then
    return false
  end
  if change and change > 0 then
    IncrementXP("", change)
  end
  return true
end
