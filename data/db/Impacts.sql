-- Impacts: named modifiers of game objects. "modtype" says how an entry changes the value
-- (1 add, 2 multiply, 3 set the bit the entry names, 4 only report, 5 upper limit, 6 lower
-- limit), "timetype" how long an entry made without one lives (1 lasting, 2 counted down in game
-- minutes), "defaultvalue" the value without entries, "effecttype" the visual effect shown.
CREATE TABLE Impacts (
  id INTEGER PRIMARY KEY,
  name TEXT,
  modtype INTEGER,
  timetype INTEGER,
  defaultvalue REAL,
  effecttype INTEGER
);
INSERT INTO Impacts VALUES (1, 'Health', 1, 1, 0.0, 0);
INSERT INTO Impacts VALUES (2, 'ProductionFactor', 2, 1, 1.0, 0);
INSERT INTO Impacts VALUES (3, 'Peaceful', 4, 1, 0.0, 0);
-- A factor of the bearer's productivity (a building's upgrades give it to the building and its
-- workers): 1.0 without entries, and back to 1.0 when they leave.
INSERT INTO Impacts VALUES (4, 'WorkSpeed', 2, 1, 1.0, 0);
INSERT INTO Impacts VALUES (5, 'MinMorale', 6, 1, 0.0, 0);
-- A building's upgrade impacts that name a thing (an item made, a number kept) are only
-- reported: a value of 0 or below takes the thing back.
INSERT INTO Impacts VALUES (6, 'Product', 4, 1, 0.0, 0);
INSERT INTO Impacts VALUES (15, 'UpgradeValue', 4, 1, 0.0, 0);
INSERT INTO Impacts VALUES (32, 'SaleFreeze', 4, 1, 0.0, 0);
INSERT INTO Impacts VALUES (7, 'Blessed', 1, 2, 0.0, 1);
INSERT INTO Impacts VALUES (8, 'BuildPublicBuildings', 1, 1, 0.0, 0);
INSERT INTO Impacts VALUES (9, 'Sickness', 1, 2, 0.0, 6001);
-- The lowest and highest diplomatic state a relation between two dynasties may hold (0 hostility
-- to 3 alliance); a relation without entries may hold any.
INSERT INTO Impacts VALUES (60, 'MinDiplomacyState', 1, 1, 0.0, 0);
INSERT INTO Impacts VALUES (61, 'MaxDiplomacyState', 1, 1, 3.0, 0);
-- Above 0 the dynasty's nobility title counts half as much again in its capital.
INSERT INTO Impacts VALUES (362, 'TitleValueBonus', 1, 1, 0.0, 0);
-- Above 0 the sim mourns a dead spouse and cannot be courted; counted down in game minutes.
INSERT INTO Impacts VALUES (365, 'InMourning', 1, 2, 0.0, 0);
-- How fast a mover walks and turns (factors; wounds and set-ups add entries), and the factor of
-- a sim's maximum hit points.
INSERT INTO Impacts VALUES (283, 'MoveSpeed', 2, 1, 1.0, 0);
INSERT INTO Impacts VALUES (311, 'MaxHPFactor', 2, 1, 1.0, 0);
-- A citizen under this impact is not offered to employers.
INSERT INTO Impacts VALUES (310, 'NotForHire', 1, 1, 0.0, 0);
INSERT INTO Impacts VALUES (350, 'RotationSpeed', 2, 1, 1.0, 0);
-- Above 0 the building is struck by disease: whoever walks in or out runs
-- "library/diseasedbuilding.lua" (the movement controller's map passage).
INSERT INTO Impacts VALUES (542, 'InfectedByDisease', 1, 1, 0.0, 0);
-- The character's impacts: the signs' impacts 20 to 29, experience gain in percent (36),
-- experience (44) and extra years of life (48); skills are modified by impacts named after them.
INSERT INTO Impacts VALUES (20, 'ZodiacFire', 1, 1, 0.0, 0);
INSERT INTO Impacts VALUES (21, 'ZodiacWater', 1, 1, 0.0, 0);
INSERT INTO Impacts VALUES (22, 'ZodiacAir', 1, 1, 0.0, 0);
INSERT INTO Impacts VALUES (23, 'ZodiacEarth', 1, 1, 0.0, 0);
INSERT INTO Impacts VALUES (24, 'ZodiacSun', 1, 1, 0.0, 0);
INSERT INTO Impacts VALUES (25, 'ZodiacMoon', 1, 1, 0.0, 0);
INSERT INTO Impacts VALUES (26, 'ZodiacStar', 1, 1, 0.0, 0);
INSERT INTO Impacts VALUES (27, 'ZodiacStorm', 1, 1, 0.0, 0);
INSERT INTO Impacts VALUES (28, 'ZodiacFrost', 1, 1, 0.0, 0);
INSERT INTO Impacts VALUES (29, 'ZodiacShadow', 1, 1, 0.0, 0);
INSERT INTO Impacts VALUES (36, 'XPGain', 1, 1, 100.0, 0);
INSERT INTO Impacts VALUES (44, 'Experience', 4, 1, 0.0, 0);
INSERT INTO Impacts VALUES (48, 'Lifetime', 1, 1, 0.0, 0);
-- How a person moves and lies: at 1.0 "Fracture" keeps a runner to walking; the cause of a
-- death chooses the body's loop ("SenilDecay" asleep, "Executed" on the block, "UnconsciousKill"
-- as if unconscious).
INSERT INTO Impacts VALUES (1181, 'Fracture', 1, 2, 0.0, 0);
INSERT INTO Impacts VALUES (1182, 'SenilDecay', 1, 1, 0.0, 0);
INSERT INTO Impacts VALUES (1183, 'Executed', 1, 1, 0.0, 0);
INSERT INTO Impacts VALUES (1184, 'UnconsciousKill', 1, 1, 0.0, 0);
-- A character's skill modifiers: an impact named after a skill adds its value (cut to whole
-- points) to that skill.
INSERT INTO Impacts VALUES (580, 'constitution', 1, 1, 0.0, 0);
INSERT INTO Impacts VALUES (581, 'dexterity', 1, 1, 0.0, 0);
INSERT INTO Impacts VALUES (582, 'charisma', 1, 1, 0.0, 0);
INSERT INTO Impacts VALUES (583, 'fighting', 1, 1, 0.0, 0);
INSERT INTO Impacts VALUES (584, 'craftsmanship', 1, 1, 0.0, 0);
INSERT INTO Impacts VALUES (585, 'shadow_arts', 1, 1, 0.0, 0);
INSERT INTO Impacts VALUES (586, 'rhetoric', 1, 1, 0.0, 0);
INSERT INTO Impacts VALUES (587, 'empathy', 1, 1, 0.0, 0);
INSERT INTO Impacts VALUES (588, 'bargaining', 1, 1, 0.0, 0);
INSERT INTO Impacts VALUES (589, 'secret_knowledge', 1, 1, 0.0, 0);
-- How long a character's deeds are remembered, in percent of the deed's own time (100 unless
-- something makes a deed easier to forget or to hide).
INSERT INTO Impacts VALUES (45, 'MemoryLifetime', 1, 1, 100.0, 0);
-- A building's wages in percent of its workers' own (100 unless an upgrade or a measure changes
-- them), whether it is up for sale (1.0 while it is), and how many fishing boats it may keep.
INSERT INTO Impacts VALUES (39, 'WageLevel', 1, 1, 100.0, 0);
INSERT INTO Impacts VALUES (296, 'ForSale', 1, 1, 0.0, 0);
INSERT INTO Impacts VALUES (352, 'FishingBoats', 1, 1, 0.0, 0);
-- A trader's bonus chance, in percent, of a better price when the other side bargains worse.
INSERT INTO Impacts VALUES (46, 'Bargaining', 1, 1, 0.0, 0);
-- A factor of a ship's cannons: above 1 each shot carries that share more of the broadside's most.
INSERT INTO Impacts VALUES (2950, 'ShipCannonMod', 2, 1, 1.0, 0);
-- The quest symbols a quest's source shows: a quest offered, one running, one to hand in here.
INSERT INTO Impacts VALUES (3650, 'HasQuest', 1, 1, 0.0, 0);
INSERT INTO Impacts VALUES (3651, 'RunningQuest', 1, 1, 0.0, 0);
INSERT INTO Impacts VALUES (3652, 'FinnishQuest', 1, 1, 0.0, 0);
