-- The behaviour of a party member: it stays where it is and waits for its leader's orders.
function Run()
  while true do
    Sleep(10.0)
  end
end

-- Whatever the party member is given to do takes this behaviour's place: being interrupted is its
-- usual end.
function OnInterrupt()
end
