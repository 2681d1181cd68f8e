-- Every sim's standard behaviour: it lingers where it is for a while. When the behaviour ends
-- the sim's next idle check starts it again; work, needs and orders take its place whenever they
-- come.
function Run()
  Sleep(4.0)
end

-- Anything that comes takes the idle behaviour's place: being interrupted is its usual end.
function OnInterrupt()
end
