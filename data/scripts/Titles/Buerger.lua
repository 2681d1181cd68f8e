-- The citizen's rank. The campaigns read how many dynasties hold it.

function TakeTitle()
  citizen_titles = (citizen_titles or 0) + 1
  return true
end

function LooseTitle()
  citizen_titles = (citizen_titles or 0) - 1
  return true
end
