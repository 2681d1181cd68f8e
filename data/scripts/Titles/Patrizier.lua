-- The patrician's rank, the first of the town council's. The campaigns read how many dynasties hold it.

function TakeTitle()
  patrician_titles = (patrician_titles or 0) + 1
  return true
end

function LooseTitle()
  patrician_titles = (patrician_titles or 0) - 1
  return true
end
