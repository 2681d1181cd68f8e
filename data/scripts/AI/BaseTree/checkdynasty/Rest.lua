-- The chosen family member ("SIM") keeps to what it does: the end of the chain.

function Weight()
  return 3
end

function Execute()
  return true
end
