-- The case tables of the binding tests: each row is {name, value got, value expected}; the
-- result names every row whose value differs, one per line, or is empty when all agree.
-- Assigned, not declared, so that the name stays as it is for the files that include this one.

-- A value as a row's message shows it; numbers and strings are told apart.
ShowValue = function(value)
  if value == nil then return "nil" end
  if value == true then return "true" end
  if value == false then return "false" end
  local kind = LuaType(value)
  if kind == "number" then
    if value == value + 0 then return "" .. value end
    return "'" .. value .. "'"
  end
  if kind == "string" then return "'" .. value .. "'" end
  return "<object>"
end

CheckRows = function(rows)
  local failures = ""
  for i = 1, #rows do
    local row = rows[i]
    if row[2] ~= row[3] then
      failures = failures .. "row '" .. row[1] .. "': got " .. ShowValue(row[2]) .. ", expected " ..
                 ShowValue(row[3]) .. "\n"
    end
  end
  return failures
end
