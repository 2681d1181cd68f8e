-- How characters fight: each function plays its animation on the fighter (the alias "") and
-- reports what the strike, block or damage comes to through the fight's data ("FC..." values).
-- The fight waits for the animation it plays. The values are fixed so that every peer fights
-- alike; armed fighters strike harder than fists and block more of a blow.

local function Play(name)
  return CPlayAnimation("", name)
end

function DrawWeapon(unarmed)
  if unarmed == 1 then Play("fistfight_in") else Play("draw_weapon") end
end

function UndrawWeapon(unarmed)
  if unarmed == 1 then Play("fistfight_out") else Play("undraw_weapon") end
end

-- A strike: its kind (1 from above, 2 a punch), its weight, its damage and how long it swings.
local function Strike(animation, kind, value, damage)
  local length = Play(animation)
  SetData("FCAttackAnim", kind)
  SetData("FCAttackValue", value)
  SetData("FCAttackDamage", damage)
  SetData("FCAttackLenght", length)
end

function AttackArmed(damage)
  Strike("attack_top", 1, 1.0, damage)
end

function AttackUnarmed(damage)
  Strike("fistfight_punch", 2, 0.5, damage)
end

-- A block lets part of the blow through.
local function Block(animation, share, damage)
  Play(animation)
  SetData("FCDefenseResult", 1)
  SetData("FCDefenseDamage", damage * share)
end

function BlockArmed(anim, value, damage, length)
  Block("block", 0.5, damage)
end

function BlockUnarmed(anim, value, damage, length)
  Block("fistfight_block", 0.75, damage)
end

function HitArmed(anim, length)
  Play("hit")
end

function HitUnarmed(anim, length)
  Play("fistfight_hit")
end

-- The damage a hit does after the target's own defences; none of its own yet.
function ModifyDamage(damage)
  SetData("FCModDamage", damage)
end

-- What is only seen: sounds and sparks come with the effects of the scene.
function DrawWeaponVisual(unarmed) end
function UndrawWeaponVisual(unarmed) end
function BlockArmedVisual(anim, soundtype) end
function BlockUnarmedVisual(anim, soundtype) end
function HitArmedVisual(soundtype, damage) end
function HitUnarmedVisual(soundtype, damage) end
