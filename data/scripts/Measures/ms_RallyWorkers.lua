-- A worker called to its building (the alias "Destination") answers the call: it notes the
-- building that called it and comes.
function Run()
  if not AliasExists("Destination") then
    return
  end
  SetProperty("", "RalliedTo", GetID("Destination"))
  Sleep(2.0)
end
