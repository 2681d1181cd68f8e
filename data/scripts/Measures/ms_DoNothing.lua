-- The behaviour of a party member: it stays where it is and waits for its leader's orders.
function Run()
  while true do
    Sleep(10.0)
  end
end
