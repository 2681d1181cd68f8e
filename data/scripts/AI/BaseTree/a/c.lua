-- Sell at the market: the one plan below trade.

function Weight()
  return 1
end

function Execute()
  AIPlansRun = (AIPlansRun or "") .. "c"
end
