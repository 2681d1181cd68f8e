-- Building prototypes by ID (row 0 is never used: ID 0 means "no building"). "class" is the
-- building class (1 living room, 2 workshop, 3 public building, 5 market, 6 resource), "type"
-- a row of "BuildingTypes", "level" the step of the building line (1 its start) and "sublevel"
-- the variant within a level (0 none: levels up into every variant of the next level).
-- "model" is a row of "Models" (0 none); "buildmode" says where it may stand (bit 0 on a
-- settlement's plots, which needs the model's four wall edges; bit 1 in the open; 4 exactly
-- on the shore; 0 never built by players); "isbuildable" lets players and computer players
-- build it. "price" is the construction price, "basehp" the hit points, "buildtime" the
-- construction time, "basepopulation" the people it houses or employs, "indoorscene" the scene
-- of its main room (0 none) and "script" the prototype's Lua script (placement calls its
-- "CheckPosition").
CREATE TABLE Buildings (
  id INTEGER PRIMARY KEY,
  name TEXT,
  class INTEGER,
  type INTEGER,
  level INTEGER,
  sublevel INTEGER,
  basepopulation INTEGER,
  indoorscene INTEGER,
  model INTEGER,
  price INTEGER,
  basehp INTEGER,
  buildmode INTEGER,
  buildtime INTEGER,
  isbuildable INTEGER,
  script TEXT
);
--                            id  name                cl ty lv sub pop scn mdl price   hp mode time bld script
INSERT INTO Buildings VALUES ( 1, 'Hut',               1, 1, 1, 0,  4,  0, 10,   400,  300, 1,  8, 1, NULL);
INSERT INTO Buildings VALUES ( 2, 'Residence1',        1, 2, 1, 0,  4,  0, 11,  1500,  600, 1, 16, 1, NULL);
INSERT INTO Buildings VALUES ( 3, 'Residence2',        1, 2, 2, 0,  6,  0, 11,  3000,  800, 1, 20, 1, NULL);
INSERT INTO Buildings VALUES ( 4, 'Residence3',        1, 2, 3, 0,  8,  0, 11,  6000, 1000, 1, 24, 1, NULL);
INSERT INTO Buildings VALUES ( 5, 'Farm1',             2, 3, 1, 0,  3,  0, 12,   800,  500, 3, 12, 1, NULL);
INSERT INTO Buildings VALUES ( 6, 'Farm2',             2, 3, 2, 0,  5,  0, 12,  1600,  700, 3, 16, 1, NULL);
INSERT INTO Buildings VALUES ( 7, 'Tavern1',           2, 4, 1, 0,  3, 1900, 13,  1200,  500, 1, 14, 1, NULL);
INSERT INTO Buildings VALUES ( 8, 'Tavern2',           2, 4, 2, 0,  5, 1900, 13,  2400,  700, 1, 18, 1, NULL);
INSERT INTO Buildings VALUES ( 9, 'Bakery1',           2, 6, 1, 0,  3,  0, 14,  1000,  500, 1, 12, 1, NULL);
INSERT INTO Buildings VALUES (10, 'Bakery2',           2, 6, 2, 0,  4,  0, 14,  2000,  650, 1, 16, 1, NULL);
-- The third bakery comes as a pastry shop (variant 1) or a mill (variant 2).
INSERT INTO Buildings VALUES (11, 'PastryShop',        2, 6, 3, 1,  5,  0, 14,  3500,  800, 1, 20, 1, NULL);
INSERT INTO Buildings VALUES (12, 'Mill',              2, 6, 3, 2,  5,  0, 14,  3500,  800, 1, 20, 1, NULL);
INSERT INTO Buildings VALUES (13, 'Smithy1',           2, 7, 1, 0,  3,  0, 15,  1400,  700, 1, 14, 1, NULL);
INSERT INTO Buildings VALUES (14, 'Smithy2',           2, 7, 2, 0,  5,  0, 15,  2800,  900, 1, 18, 1, NULL);
INSERT INTO Buildings VALUES (15, 'Joinery1',          2, 8, 1, 0,  3,  0, 16,  1100,  500, 1, 12, 1, NULL);
INSERT INTO Buildings VALUES (16, 'Tailoring1',        2, 9, 1, 0,  3,  0, 16,  1100,  500, 1, 12, 1, NULL);
INSERT INTO Buildings VALUES (17, 'Mine1',             2,12, 1, 0,  4,  0, 17,  2000, 1200, 2, 20, 1, 'Buildings/Mine.lua');
INSERT INTO Buildings VALUES (18, 'Alchemist1',        2,16, 1, 0,  2,  0, 11,  1800,  500, 1, 16, 1, NULL);
INSERT INTO Buildings VALUES (19, 'ChapelEv',          2,19, 1, 0,  1,  0, 18,  4000, 1500, 1, 30, 1, NULL);
INSERT INTO Buildings VALUES (20, 'ChapelCath',        2,20, 1, 0,  1,  0, 18,  4000, 1500, 1, 30, 1, NULL);
-- The town's own buildings come with the map: never built by players.
INSERT INTO Buildings VALUES (21, 'Market',            5,14, 1, 0,  0,  0, 19,     0, 2000, 0,  0, 0, NULL);
INSERT INTO Buildings VALUES (22, 'Townhall',          3,23, 1, 0,  2,  0, 20,     0, 3000, 0,  0, 1, NULL);
INSERT INTO Buildings VALUES (23, 'Well',              3,24, 1, 0,  0,  0, 21,   300,  400, 2,  6, 1, NULL);
-- Herbs are gathered where a patch is planted: a resource object, no model of its own.
INSERT INTO Buildings VALUES (24, 'HerbPatch',         6,33, 1, 0,  0,  0,  0,   200,  100, 2,  4, 1, NULL);
INSERT INTO Buildings VALUES (25, 'Kontor',            5,34, 1, 0,  2,  0, 22,     0, 2500, 4,  0, 0, NULL);
-- Each town's bank: the credit holder of its sims.
INSERT INTO Buildings VALUES (1200, 'Bank',          3,26, 1, 0,  1,  0, 11,     0, 2500, 0,  0, 0, NULL);
-- The worker houses a town raises as it grows: the hut's levels 2 and 3, more people each.
INSERT INTO Buildings VALUES (1100, 'Hut2',            1, 1, 2, 0,  6,  0, 10,   700,  400, 1, 10, 1, NULL);
INSERT INTO Buildings VALUES (1101, 'Hut3',            1, 1, 3, 0,  8,  0, 10,  1000,  500, 1, 12, 1, NULL);
-- The sample world's further prototypes: the ranger's hut (timber, in the open or on plots), the
-- fishing hut on the shore (the trading post's model, with its water side), the town's prison,
-- and the grounds of the forest and the pasture resources (no model of their own, never built).
--                            id  name                cl ty lv sub pop scn mdl price   hp mode time bld script
INSERT INTO Buildings VALUES (1450, 'Rangerhut1',      2,18, 1, 0,  3,  0, 16,   900,  500, 3, 10, 1, NULL);
INSERT INTO Buildings VALUES (1451, 'FishingHut1',     2,35, 1, 0,  2,  0, 22,  1000,  500, 4, 12, 1, NULL);
INSERT INTO Buildings VALUES (1452, 'Prison',          3,25, 1, 0,  2,  0, 11,     0, 2500, 0,  0, 0, NULL);
INSERT INTO Buildings VALUES (1453, 'ForestGround',    6,33, 1, 0,  0,  0,  0,     0,  100, 0,  0, 0, NULL);
INSERT INTO Buildings VALUES (1454, 'PastureGround',   6,33, 1, 0,  0,  0,  0,     0,  100, 0,  0, 0, NULL);
-- The indoor music of a building: a record of "songvariation" (0 or none: the music plays on).
ALTER TABLE Buildings ADD COLUMN locationmusic INTEGER;
UPDATE Buildings SET locationmusic = 1 WHERE name IN ('Tavern1', 'Tavern2');
UPDATE Buildings SET locationmusic = 2 WHERE name IN ('ChapelEv', 'ChapelCath');
