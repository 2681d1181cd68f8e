-- Building upgrades: what a building of the type of "buildingid" (a row of "Buildings", whose
-- level and sublevel the upgrade asks for) gains with the upgrade: the impact "impact" with the
-- value "impactvalue", reaching the receivers of "impact_receiver" (bits: 1 the building, 2 its
-- workers, 4 its carts, 8 its ships). Impact 6 lets the building produce the item whose ID is
-- the value (an item lists at most six such buildings); 1 sets its workplaces, 2 its stock
-- slots, 3 the pieces a slot holds, 4 its productivity, 15 keeps a number, 32 stops a market's
-- sales. "room" is an upgrade that must be owned first (0 none), "indoorscene" the scene of the
-- room the upgrade adds (0 none), "standard" 1 gives the upgrade free to every building that
-- qualifies (never for sale), "cost" its price.
CREATE TABLE BuildingUpgrades (
  id INTEGER PRIMARY KEY,
  name TEXT,
  buildingid INTEGER,
  impact INTEGER,
  impactvalue REAL,
  impact_receiver INTEGER,
  room INTEGER,
  indoorscene INTEGER,
  standard INTEGER,
  cost INTEGER
);
--                                   id  name             bld imp val rcv room scn std  cost
INSERT INTO BuildingUpgrades VALUES ( 1, 'WheatField',       5, 6,  1,  1,   0,   0, 0,  100);  -- Wheat
INSERT INTO BuildingUpgrades VALUES ( 2, 'SheepPen',         5, 6,  5,  1,   0,   0, 0,  150);  -- Wool
INSERT INTO BuildingUpgrades VALUES ( 3, 'Barn',             6, 2,  2,  1,   0,   0, 0,  300);
INSERT INTO BuildingUpgrades VALUES ( 4, 'Brewhouse',        7, 6,  4,  1,   0, 2200, 0,  200);  -- Beer
INSERT INTO BuildingUpgrades VALUES ( 5, 'Millstone',        9, 6,  2,  1,   0,   0, 0,  150);  -- Flour
INSERT INTO BuildingUpgrades VALUES ( 6, 'Oven',             9, 6,  3,  1,   0,   0, 0,  200);  -- Bread
INSERT INTO BuildingUpgrades VALUES ( 7, 'WaterWheel',      12, 6,  2,  1,   0,   0, 0,  400);  -- Flour, at the mill too
INSERT INTO BuildingUpgrades VALUES ( 8, 'Furnace',         13, 6, 10,  1,   0,   0, 0,  250);  -- Iron
INSERT INTO BuildingUpgrades VALUES ( 9, 'Anvil',           13, 6, 11,  1,   0,   0, 0,  300);  -- Sword
INSERT INTO BuildingUpgrades VALUES (10, 'RingForge',       14, 6, 12,  1,   0,   0, 0,  500);  -- Chainmail
INSERT INTO BuildingUpgrades VALUES (11, 'Apprentice',      14, 3,  1,  1,   0,   0, 0,  200);
INSERT INTO BuildingUpgrades VALUES (12, 'Workbench',       15, 6, 15,  1,   0,   0, 0,  250);  -- Furniture
INSERT INTO BuildingUpgrades VALUES (13, 'Loom',            16, 6,  6,  1,   0,   0, 0,  200);  -- Cloth
INSERT INTO BuildingUpgrades VALUES (14, 'SewingTable',     16, 6,  7,  1,   0,   0, 0,  250);  -- Dress
INSERT INTO BuildingUpgrades VALUES (15, 'Shaft',           17, 6,  8,  1,   0,   0, 0,  400);  -- IronOre
INSERT INTO BuildingUpgrades VALUES (16, 'Quarry',          17, 6, 13,  1,   0,   0, 0,  300);  -- Granite
INSERT INTO BuildingUpgrades VALUES (17, 'Kiln',            17, 6,  9,  1,   0,   0, 0,  200);  -- Charcoal
INSERT INTO BuildingUpgrades VALUES (18, 'Sawpit',          15, 6, 14,  1,   0,   0, 0,  150);  -- Timber
INSERT INTO BuildingUpgrades VALUES (19, 'MortarTrough',    17, 6, 16,  1,   0,   0, 0,  100);  -- Mortar
INSERT INTO BuildingUpgrades VALUES (20, 'Retort',          18, 6, 18,  1,   0,   0, 0,  300);  -- Medicine
INSERT INTO BuildingUpgrades VALUES (21, 'Crucible',        18, 6, 19,  1,   0,   0, 0,  400);  -- Amulet
INSERT INTO BuildingUpgrades VALUES (22, 'HerbBeds',        24, 6, 17,  1,   0,   0, 0,   50);  -- Herbs
INSERT INTO BuildingUpgrades VALUES (23, 'Storeroom',       18, 2,  2,  1,   0,   0, 0,  200);
-- The bakery line: standard workplaces and stock, a bake house that a better oven needs (the
-- sample has no indoor scene for it, so it adds no room to walk in), shelves, and the pastry shop's further workplace (on top of the line's earlier ones);
-- a number every second-level bakery keeps.
INSERT INTO BuildingUpgrades VALUES (40, 'Workplaces',        9, 1,  3,  1,   0,   0, 1,    0);
INSERT INTO BuildingUpgrades VALUES (41, '#Stockroom',        9, 2,  4,  1,   0,   0, 1,    0);
INSERT INTO BuildingUpgrades VALUES (42, 'Shelves',           9, 3, 20,  1,   0,   0, 0,  150);
INSERT INTO BuildingUpgrades VALUES (43, 'Bakehouse',         9, 0,  0,  1,   0,   0, 0,  300);
INSERT INTO BuildingUpgrades VALUES (44, 'StoneOven',         9, 4, 1.25, 3, 43,   0, 0,  250);
INSERT INTO BuildingUpgrades VALUES (45, '#Guildmark',       10, 15, 7,  1,   0,   0, 1,    0);
INSERT INTO BuildingUpgrades VALUES (46, 'PastryCounter',    11, 1,  1,  1,   0,   0, 1,    0);
-- Faster carts and ships for a farm; a bell that stops the sales of the market's stands.
INSERT INTO BuildingUpgrades VALUES (47, 'IronAxles',         5, 283, 1.1, 12, 0,  0, 0,  200);
INSERT INTO BuildingUpgrades VALUES (48, 'MarketBell',       21, 32, 1,  1,   0,   0, 0,  500);
-- The sample world's further trades: the fishing hut's nets, the ranger's saw and planing bench,
-- the pastry shop's cakes and marzipan, the tavern's pies, the tailor's dye vat and robes.
INSERT INTO BuildingUpgrades VALUES (1450, 'FishingNets',   1451, 6,   25, 1,   0,   0, 0,  150);  -- Fish
INSERT INTO BuildingUpgrades VALUES (1451, 'TwoManSaw',     1450, 6,   14, 1,   0,   0, 0,  150);  -- Timber
INSERT INTO BuildingUpgrades VALUES (1452, 'PlaningBench',  1450, 6,   26, 1,   0,   0, 0,  200);  -- Planks
INSERT INTO BuildingUpgrades VALUES (1453, 'CakeMoulds',      11, 6,   29, 1,   0,   0, 0,  200);  -- Cake
INSERT INTO BuildingUpgrades VALUES (1454, 'SugarCounter',    11, 6,   32, 1,   0,   0, 0,  400);  -- Marzipan
INSERT INTO BuildingUpgrades VALUES (1455, 'PieOven',          7, 6,   30, 1,   0,   0, 0,  250);  -- Pie
INSERT INTO BuildingUpgrades VALUES (1456, 'DyeVat',          16, 6,   27, 1,   0,   0, 0,  200);  -- DyedCloth
INSERT INTO BuildingUpgrades VALUES (1457, 'RobeFrame',       16, 6,   31, 1,   0,   0, 0,  350);  -- Robe
-- The town guards' halberds come from the second smithy.
INSERT INTO BuildingUpgrades VALUES (1458, 'PolearmForge',    14, 6,   61, 1,   0,   0, 0,  300);  -- Halberd
-- Workplaces of the first tavern and the first smithy, as many as the prototype employs.
INSERT INTO BuildingUpgrades VALUES (2050, 'TavernWorkplaces',  7, 1,  3,  1,   0,   0, 1,    0);
INSERT INTO BuildingUpgrades VALUES (2051, 'SmithyWorkplaces', 13, 1,  3,  1,   0,   0, 1,    0);
-- Workplaces of the other first-level workshops the sample's towns and players build, as many
-- as each prototype employs: farm, joinery, tailoring, mine, alchemist, ranger's hut, fishing hut.
INSERT INTO BuildingUpgrades VALUES (2250, 'FarmWorkplaces',      5, 1,  3,  1,   0,   0, 1,    0);
INSERT INTO BuildingUpgrades VALUES (2251, 'JoineryWorkplaces',  15, 1,  3,  1,   0,   0, 1,    0);
INSERT INTO BuildingUpgrades VALUES (2252, 'TailoringWorkplaces',16, 1,  3,  1,   0,   0, 1,    0);
INSERT INTO BuildingUpgrades VALUES (2253, 'MineWorkplaces',     17, 1,  4,  1,   0,   0, 1,    0);
INSERT INTO BuildingUpgrades VALUES (2254, 'AlchemistWorkplaces',18, 1,  2,  1,   0,   0, 1,    0);
INSERT INTO BuildingUpgrades VALUES (2255, 'RangerWorkplaces', 1450, 1,  3,  1,   0,   0, 1,    0);
INSERT INTO BuildingUpgrades VALUES (2256, 'FisherWorkplaces', 1451, 1,  2,  1,   0,   0, 1,    0);
-- A later level's standard workplaces add to those of its line's earlier levels: each row gives
-- what the level employs beyond the level below (the mill is a third bakery beside the pastry shop).
INSERT INTO BuildingUpgrades VALUES (3250, 'Farm2Workplaces',     6, 1,  2,  1,   0,   0, 1,    0);
INSERT INTO BuildingUpgrades VALUES (3251, 'Tavern2Workplaces',   8, 1,  2,  1,   0,   0, 1,    0);
INSERT INTO BuildingUpgrades VALUES (3252, 'Bakery2Workplaces',  10, 1,  1,  1,   0,   0, 1,    0);
INSERT INTO BuildingUpgrades VALUES (3253, 'Smithy2Workplaces',  14, 1,  2,  1,   0,   0, 1,    0);
INSERT INTO BuildingUpgrades VALUES (3254, 'MillWorkplaces',     12, 1,  1,  1,   0,   0, 1,    0);
