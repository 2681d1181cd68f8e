-- Running from danger: the sim keeps away for a while, then its behaviour takes over again.
function Run()
  Sleep(3.0)
end
