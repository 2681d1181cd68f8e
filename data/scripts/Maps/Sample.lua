-- The sample map's own steps of a new game's set-up; they run before the campaign's.

function Prepare()
end

function Start()
end
