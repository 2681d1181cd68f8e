-- Trade: a top-level plan of the base tree, wanted twice as much as building.
-- Each plan notes its run in AIPlansRun, so that a decision can be followed.

function Weight()
  return 2
end

function Execute()
  AIPlansRun = (AIPlansRun or "") .. "a"
end
