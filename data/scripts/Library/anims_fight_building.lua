-- What a building's guns show: it only runs visual effects, the fight itself needs none of them.
function DrawWeaponVisual() end
function UndrawWeaponVisual() end
function AttackRangedVisual(payload) end
function HitArmedVisual(soundtype, damage) end
