-- Build: a top-level plan of the base tree.

function Weight()
  return 1
end

function Execute()
  AIPlansRun = (AIPlansRun or "") .. "b"
  return true
end
