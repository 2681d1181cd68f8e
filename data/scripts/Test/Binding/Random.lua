-- Random numbers for the owner's context; the test sets expectedFirst and expectedSecond from a
-- copy of the world's generator.
Include("Test/Binding/Cases.lua")

function Run()
  local inRange = true
  for i = 1, 1000 do
    local value = GFXRand(6)
    if value < 0 or value > 5 or value ~= value - value % 1 then inRange = false end
  end
  failures = CheckRows({
    {"graphics draws stay in 0 to 5", inRange, true},
    {"first draw", Rand(10), expectedFirst},
    {"draw with a limit from text", Rand("7.9"), expectedSecond},
    {"limit 0", Rand(0), 0},
  })
end
