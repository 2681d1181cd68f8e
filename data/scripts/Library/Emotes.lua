-- Emotes: one function per emote name. A sim runs the function of its emote on itself as a
-- render-frame script when a spoken text reaches the emote (or a script starts it); the sim
-- stops the script when the next emote starts, its time runs out or the text ends, and fades
-- the emote channel of its face out. The functions hold the emote's body language for as long
-- as it lasts; faces are the character model's.

-- The emote of a text that names none: the sim talks until the text ends.
function TALK()
  while true do
    Sleep(1)
  end
end

-- What a script starts without naming an emote.
function default()
  Sleep(2)
end

function LAUGH()
  Sleep(1.5)
end

function NOD()
  Sleep(1)
end

function SHAKEHEAD()
  Sleep(1)
end

function SHRUG()
  Sleep(1.2)
end

function ANGRY()
  Sleep(2)
end
