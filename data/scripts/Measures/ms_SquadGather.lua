-- A squad's own measure: it waits until every place is ready, then the leader walks to the
-- destination (the measure's target) with the members following, and the squad ends.
function Run()
  SquadWait("owner")
  if AliasExists("Destination") and SquadGetLeader("owner", "Leader") then
    local count = SquadGetMemberCount("owner")
    for place = 1, count - 1 do
      if SquadGetMember("owner", place, "Follower") then
        CFollow("Follower", "Leader", 1, "", 150, false, false)
      end
    end
    if CMoveTo("Leader", "Destination", 1, "", 100, true) then
      WaitForMessage("WaitForTask")
    end
  end
  SquadDestroy("owner")
end

function OnInterrupt()
end
