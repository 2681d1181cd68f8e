-- A squad's leader or member ("SquadWaitLeader", "SquadWaitMember"; "Member" is its place and the
-- squad the alias "Destination"): it goes to the squad's meeting place when the squad has one and
-- reports its place ready. Then the leader waits for the squad to name a new meeting place and
-- walks there; a member follows the leader. A member that finds no way there is marked where it
-- stands, so that no squad recruits it again before it has moved.
local function NoWay()
  local x, _, z = GetWorldPositionXYZ("")
  if x then
    SetProperty("", "NoPathFrom", math.floor(x) .. "/" .. math.floor(z))
  end
end

function Run()
  local place = GetData("Member")
  if SquadGetMeetingPlace("Destination", "MeetingPlace") then
    if CMoveTo("", "MeetingPlace", 1, "", 150, true) then
      WaitForMessage("WaitForTask")
    elseif place ~= 0 then
      NoWay()
    end
  end
  SquadSetReady("Destination", place, true)
  if place == 0 then
    SquadWaitSim("owner")
    if SquadGetMeetingPlace("Destination", "MeetingPlace") and
       CMoveTo("", "MeetingPlace", 1, "", 100, true) then
      WaitForMessage("WaitForTask")
    end
  elseif SquadGetLeader("Destination", "SquadLeader") then
    if CFollow("", "SquadLeader", 1, "", 150, false, true) then
      WaitForMessage("WaitForTask")
    else
      NoWay()
    end
  end
  while true do
    Sleep(10)
  end
end

function OnInterrupt()
end
