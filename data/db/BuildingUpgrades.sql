-- Building upgrades: what a building ("buildingid", a row of "Buildings") gains with the
-- upgrade, of the kind "impact" with the value "impactvalue", for "price". Impact 6 lets the
-- building produce the item whose ID is the value (an item lists at most six such buildings);
-- the other kinds belong to the buildings' own code.
CREATE TABLE BuildingUpgrades (
  id INTEGER PRIMARY KEY,
  name TEXT,
  buildingid INTEGER,
  impact INTEGER,
  impactvalue INTEGER,
  price INTEGER
);
--                                   id  name             bld imp val price
INSERT INTO BuildingUpgrades VALUES ( 1, 'WheatField',      5, 6,  1,  100);  -- Wheat
INSERT INTO BuildingUpgrades VALUES ( 2, 'SheepPen',        5, 6,  5,  150);  -- Wool
INSERT INTO BuildingUpgrades VALUES ( 3, 'Barn',            6, 2,  2,  300);
INSERT INTO BuildingUpgrades VALUES ( 4, 'Brewhouse',       7, 6,  4,  200);  -- Beer
INSERT INTO BuildingUpgrades VALUES ( 5, 'Millstone',       9, 6,  2,  150);  -- Flour
INSERT INTO BuildingUpgrades VALUES ( 6, 'Oven',            9, 6,  3,  200);  -- Bread
INSERT INTO BuildingUpgrades VALUES ( 7, 'WaterWheel',     12, 6,  2,  400);  -- Flour, at the mill too
INSERT INTO BuildingUpgrades VALUES ( 8, 'Furnace',        13, 6, 10,  250);  -- Iron
INSERT INTO BuildingUpgrades VALUES ( 9, 'Anvil',          13, 6, 11,  300);  -- Sword
INSERT INTO BuildingUpgrades VALUES (10, 'RingForge',      14, 6, 12,  500);  -- Chainmail
INSERT INTO BuildingUpgrades VALUES (11, 'Apprentice',     14, 3,  1,  200);
INSERT INTO BuildingUpgrades VALUES (12, 'Workbench',      15, 6, 15,  250);  -- Furniture
INSERT INTO BuildingUpgrades VALUES (13, 'Loom',           16, 6,  6,  200);  -- Cloth
INSERT INTO BuildingUpgrades VALUES (14, 'SewingTable',    16, 6,  7,  250);  -- Dress
INSERT INTO BuildingUpgrades VALUES (15, 'Shaft',          17, 6,  8,  400);  -- IronOre
INSERT INTO BuildingUpgrades VALUES (16, 'Quarry',         17, 6, 13,  300);  -- Granite
INSERT INTO BuildingUpgrades VALUES (17, 'Kiln',           17, 6,  9,  200);  -- Charcoal
INSERT INTO BuildingUpgrades VALUES (18, 'Sawpit',         15, 6, 14,  150);  -- Timber
INSERT INTO BuildingUpgrades VALUES (19, 'MortarTrough',   17, 6, 16,  100);  -- Mortar
INSERT INTO BuildingUpgrades VALUES (20, 'Retort',         18, 6, 18,  300);  -- Medicine
INSERT INTO BuildingUpgrades VALUES (21, 'Crucible',       18, 6, 19,  400);  -- Amulet
INSERT INTO BuildingUpgrades VALUES (22, 'HerbBeds',       24, 6, 17,   50);  -- Herbs
INSERT INTO BuildingUpgrades VALUES (23, 'Storeroom',      18, 2,  2,  200);
