-- The chosen myrmidon ("SIM") keeps guard where it stands: the end of the chain.

function Weight()
  return 1
end

function Execute()
  return true
end
