-- A cart escort's behaviour: it keeps near the cart its behaviour names ("Destination"), going
-- after it while it drives and standing beside it while it stands. The follow ends only when the
-- cart is gone or cannot be reached; then the escort lingers, and its next idle check starts the
-- behaviour again.
function Run()
  -- Range 0: the cart's own reach, twice its radius.
  if AliasExists("Destination") and CFollow("", "Destination", 1, "", 0, false, true) then
    WaitForMessage("WaitForTask")
  else
    Sleep(4.0)
  end
end

-- Anything that comes takes the escort's place; it follows again when its behaviour returns.
function OnInterrupt()
end
