-- The state "levelingup": a building raised to the prototype in its property "LevelUpProto" is
-- rebuilt for that prototype's construction time ("buildtime", game hours) and then becomes it.
-- When this script ends its task ends, and that clears the state.
function Run()
  local proto = GetProperty("", "LevelUpProto")
  if not proto then
    return
  end
  -- No row: an empty text, and the building changes at once.
  local hours = GetDatabaseValue("Buildings", proto, "buildtime")
  if hours ~= "" and hours > 0 then
    -- The interface shows the rebuilding's progress in game hours, from none to all.
    if SetProcessMaxProgress then
      SetProcessMaxProgress("", hours)
      SetProcessProgress("", 0)
    end
    -- A game minute is a second of the simulation.
    Sleep(hours * 60)
  end
  if BuildingInternalLevelUp then
    BuildingInternalLevelUp("", proto)
  end
  if ResetProcessProgress then
    ResetProcessProgress("")
  end
end
