-- A witness stares at a deed for a while ("Actor" and "Victim" name who did what to whom).
function Run()
  Sleep(2.0)
end

-- A witness gives way to whatever comes with a higher interrupt value: it simply stops staring.
function OnInterrupt()
end
