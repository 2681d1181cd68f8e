-- The hourly script of every town's market, run for the market before it updates its demand:
-- "GameStart" in the first game hour of a new game, "PingHour" in every later hour. The sample
-- world's markets keep to the engine's own stock and prices; a world that wants more (fairs,
-- shortages, a merchant's visit) does it here.

function GameStart()
end

function PingHour()
end
