-- Prices the game asks of scripts, so that the data pack can balance them. CalcCartBuyPrice gives
-- what a new cart or ship of the type (0 to 8: hand cart, cart, ox and horse wagon, fishing boat,
-- small and big merchantman, warship, corsair) costs; the computer players put that much aside.
-- CalcCartRepairPrice gives what mending the damage (0.0 to 1.0) of such a cart costs.

function CalcCartBuyPrice(carttype)
  return ((carttype or 0) + 1) * 250
end

function CalcCartRepairPrice(carttype, damage)
  return ((carttype or 0) + 1) * 250 * (damage or 0) * 0.5
end
