-- Building types by their value: "name" is the internal name (scripts and String2BuildingType
-- find a type by it, without regard to case), "professionid" the row of "Professions" of the
-- people who work there, "charclassid" the character class the type belongs to (1 patron,
-- 2 artisan, 3 scholar; 0 none) and "standardproduct" the item it makes by default (0 none).
CREATE TABLE BuildingTypes (
  id INTEGER PRIMARY KEY,
  name TEXT,
  professionid INTEGER,
  charclassid INTEGER,
  standardproduct INTEGER
);
INSERT INTO BuildingTypes VALUES ( 1, 'worker_housing',     0, 0,  0);
INSERT INTO BuildingTypes VALUES ( 2, 'residence',         19, 0,  0);
INSERT INTO BuildingTypes VALUES ( 3, 'farm',               1, 1,  1);  -- Wheat
INSERT INTO BuildingTypes VALUES ( 4, 'tavern',             2, 1,  4);  -- Beer
INSERT INTO BuildingTypes VALUES ( 6, 'bakery',             4, 1,  3);  -- Bread
INSERT INTO BuildingTypes VALUES ( 7, 'smithy',             5, 2, 11);  -- Sword
INSERT INTO BuildingTypes VALUES ( 8, 'joinery',            6, 2, 15);  -- Furniture
INSERT INTO BuildingTypes VALUES ( 9, 'tailoring',          7, 2,  7);  -- Dress
INSERT INTO BuildingTypes VALUES (12, 'mine',              13, 2,  8);  -- IronOre
INSERT INTO BuildingTypes VALUES (14, 'market',            37, 0,  0);
INSERT INTO BuildingTypes VALUES (16, 'alchemist_shop',     9, 3, 18);  -- Medicine
INSERT INTO BuildingTypes VALUES (18, 'rangerhut',         16, 2, 14);  -- Timber
INSERT INTO BuildingTypes VALUES (19, 'church_ev',         11, 3,  0);
INSERT INTO BuildingTypes VALUES (20, 'church_cath',       11, 3,  0);
INSERT INTO BuildingTypes VALUES (23, 'townhall',          10, 0,  0);
INSERT INTO BuildingTypes VALUES (24, 'well',               0, 0,  0);
INSERT INTO BuildingTypes VALUES (25, 'prison',            22, 0,  0);
INSERT INTO BuildingTypes VALUES (26, 'bank',               0, 0,  0);
INSERT INTO BuildingTypes VALUES (33, 'buildableresource',  0, 0, 17);  -- Herbs
INSERT INTO BuildingTypes VALUES (34, 'kontor',            37, 0,  0);
INSERT INTO BuildingTypes VALUES (35, 'fishinghut',        29, 1, 25);  -- Fish
