-- A measure that ends on its own after a short while.
function Run()
  simtrace = (simtrace or "") .. "Brief.Run;"
  Sleep(0.5)
end

function CleanUp()
  simtrace = (simtrace or "") .. "Brief.CleanUp;"
end
