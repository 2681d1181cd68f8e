-- A tree folder switched off by its leading "_": the driver never builds it.

function Weight()
  return -100
end

function Execute()
  return false
end
