-- A sim keeps watch on another ("Destination"). When the watched sim's deed is known to the
-- measure (the data "EventType", the alias "Victim" when there is one), the watcher remembers it
-- as evidence, and so do the bystanders named "Witness1" to "Witness5" that saw it too.
function Run()
  if not AliasExists("Destination") or not HasData("EventType") then
    return
  end
  AddEvidence("", "Destination", "Victim", GetData("EventType"), "Witness1", "Witness2",
              "Witness3", "Witness4", "Witness5")
end

-- Watching gives way to anything more urgent.
function OnInterrupt()
end
