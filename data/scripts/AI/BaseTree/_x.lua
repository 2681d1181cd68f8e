-- A plan switched off by its leading "_": the tree never loads it. Were it loaded, its negative
-- weight would force it at every decision.

function Weight()
  return -100
end

function Execute()
  AIPlansRun = (AIPlansRun or "") .. "x"
end
