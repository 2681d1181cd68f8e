-- A rest where the sim stands: three short naps, each taking some of its need for sleep (need 1)
-- away.
function Run()
  for nap = 1, 3 do
    Sleep(2.0)
    SatisfyNeed("", 1, 10)
  end
end

-- Woken by whatever comes: the naps taken count.
function OnInterrupt()
end
