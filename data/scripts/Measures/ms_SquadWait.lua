-- A squad's leader or member ("SquadWaitLeader", "SquadWaitMember"): it goes to the squad's
-- meeting place when the squad has one, reports its place ready ("Member"; the squad is the
-- alias "Destination") and waits for the squad's orders.
function Run()
  local place = GetData("Member")
  if SquadGetMeetingPlace("Destination", "MeetingPlace") then
    if CMoveTo("", "MeetingPlace", 1, "", 150, true) then
      WaitForMessage("WaitForTask")
    end
  end
  SquadSetReady("Destination", place, true)
  while true do
    Sleep(10)
  end
end

function OnInterrupt()
end
