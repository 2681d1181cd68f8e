-- A quest that starts at once and is done at once, but has no "End": it can never be stopped.

function CheckStart()
  return true
end

function Start()
end

function CheckEnd()
  return true
end
