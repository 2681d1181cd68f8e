-- A squad led by the plan's object: it gathers with the member the caller names ("Member") and
-- then goes to the destination ("Destination"). The plan is run on demand (AIExecutePlan), never
-- by the base tree.

function Weight()
  return 1
end

function Execute()
  if not SquadCreate("", "SquadGather", "Destination") or not SquadGet("", "FormedSquad") then
    return false
  end
  if AliasExists("Member") then
    SquadAddMember("FormedSquad", -1, "Member")
  end
  return true
end
