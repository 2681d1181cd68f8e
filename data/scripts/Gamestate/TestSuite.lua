-- The renderer test scene ("TestSuite=1") in place of a world session; Escape inside it changes
-- to "Menu".
function Init()
  this:AttachModule("TestSuite", "cl_TestSuite")
  if not this:EnableModule("TestSuite", 0) then
    LogError("TestSuite: the test scene did not start")
  end
end

function CleanUp()
  this:DisableModule("TestSuite")
  this:DetachModule("TestSuite")
end
