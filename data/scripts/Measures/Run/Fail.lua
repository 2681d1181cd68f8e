-- A measure whose Run breaks: its object stops it instead of moving it on.
function Run()
  simtrace = (simtrace or "") .. "Fail.Run;"
  Sleep(0.5)
  error("the measure breaks")
end

function CleanUp()
  simtrace = (simtrace or "") .. "Fail.CleanUp;"
end
