-- Experience rewards of the measures. BuyNobilityTitle runs once per rank a bought title climbs,
-- with the alias of the buyer, the measure's base experience and the title bought: the reward
-- grows with the title.

function BuyNobilityTitle(owner, basexp, title)
  return (basexp or 0) * (title or 1)
end

-- A blow that weakened or felled an enemy: the experience of the one who dealt it (the alias
-- "Owner"), more against a stronger enemy, never less than the base.
function AttackEnemy(owner, level, enemylevel)
  local base = 5
  local above = (enemylevel or 1) - (level or 1)
  if above > 0 then
    return base + 2 * above
  end
  return base
end
