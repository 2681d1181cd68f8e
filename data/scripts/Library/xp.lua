-- Experience rewards of the measures. BuyNobilityTitle runs once per rank a bought title climbs,
-- with the alias of the buyer, the measure's base experience and the title bought: the reward
-- grows with the title.

function BuyNobilityTitle(owner, basexp, title)
  return (basexp or 0) * (title or 1)
end
