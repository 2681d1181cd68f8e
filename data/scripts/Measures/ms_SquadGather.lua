-- A squad's own measure: it waits until every place is ready, then names its destination (the
-- measure's target) as the new meeting place, which sends the leader there with the members
-- following. The squad ends when the leader has arrived, or after two minutes.
function Run()
  SquadWait("owner")
  if AliasExists("Destination") and GetPosition("Destination", "Goal") then
    SquadSetMeetingPlace("owner", "Goal")
    local waited = 0
    while waited < 120 and SquadGetLeader("owner", "Leader") and
          GetDistance("Leader", "Goal") > 300 do
      Sleep(1)
      waited = waited + 1
    end
  end
  SquadDestroy("owner")
end

function OnInterrupt()
end
