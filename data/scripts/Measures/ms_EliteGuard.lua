-- The standard behaviour of a town's guard: it keeps watch where it stands for a while. When
-- the watch ends the guard's next idle check starts it again; orders take its place whenever
-- they come.
function Run()
  Sleep(4.0)
end
