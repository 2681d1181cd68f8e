-- The goods of the sample world, by item ID (0 is no item). "type" is the item type (1 resource,
-- 2 intermediate product, 3 need, 4 supply, 5 artifact, 6 animal, 7 made by a measure, 8
-- gathered, 9 made to order: a run that cannot start is nobody's news), "category" the trade
-- category (0 not traded, 1 resource, 2 food, 3 smithy, 4 textile, 5 alchemist, 7 handicraft),
-- "datatype" the citizens' need it serves (2 weapon, 3 armour, 4 food, 5 amusement, 6 building
-- repair, 7 clothes, 8 social standing, 9 against illness, 10 special, 11 luxury: the trading
-- posts' goods), "substlevel" the rank it is meant for (1 destitute to 5 wealthy). "buildcount"
-- units come of one run of "buildtime" game hours from the ingredients "prod1".."prod3"
-- ("nr1".."nr3" of each); "fixedprice" above 0 is the price, else it is computed from the
-- ingredients and the work. "weight" counts against an inventory's weight budget; "slot" is the
-- equipment slot of worn goods.
CREATE TABLE Items (
  id INTEGER PRIMARY KEY,
  name TEXT,
  type INTEGER,
  category INTEGER,
  datatype INTEGER,
  substlevel INTEGER,
  buildcount INTEGER,
  buildtime REAL,
  fixedprice REAL,
  weight REAL,
  slot INTEGER,
  min_stock INTEGER,
  max_stock INTEGER,
  costmodifier REAL,
  datavalue INTEGER,
  prod1 INTEGER,
  nr1 INTEGER,
  prod2 INTEGER,
  nr2 INTEGER,
  prod3 INTEGER,
  nr3 INTEGER
);
--                        id  name          ty ca dt sl bc  time  fixed weight slot min max  cost dv p1 n1 p2 n2 p3 n3
INSERT INTO Items VALUES ( 1, 'Wheat',       1, 1, 0, 0, 4, 2.0,  4.0,  1.0,  0,  20, 80, 1.0, 0, 0, 0, 0, 0, 0, 0);
INSERT INTO Items VALUES ( 2, 'Flour',       2, 2, 0, 0, 2, 1.0,  0.0,  1.0,  0,  10, 40, 1.0, 0, 1, 2, 0, 0, 0, 0);
INSERT INTO Items VALUES ( 3, 'Bread',       3, 2, 4, 1, 4, 1.5,  0.0,  0.5,  0,  20, 60, 1.0, 0, 2, 1, 0, 0, 0, 0);
INSERT INTO Items VALUES ( 4, 'Beer',        3, 2, 5, 2, 2, 2.0,  0.0,  1.0,  0,  10, 40, 1.0, 0, 1, 2, 0, 0, 0, 0);
INSERT INTO Items VALUES ( 5, 'Wool',        1, 1, 0, 0, 2, 3.0,  6.0,  1.0,  0,  10, 40, 1.0, 0, 0, 0, 0, 0, 0, 0);
INSERT INTO Items VALUES ( 6, 'Cloth',       2, 4, 0, 0, 1, 2.0,  0.0,  1.0,  0,   5, 30, 1.0, 0, 5, 2, 0, 0, 0, 0);
INSERT INTO Items VALUES ( 7, 'Dress',       3, 4, 7, 3, 1, 3.0,  0.0,  1.0,  3,   4, 20, 1.0, 0, 6, 2, 0, 0, 0, 0);
INSERT INTO Items VALUES ( 8, 'IronOre',     1, 1, 0, 0, 2, 4.0,  8.0,  3.0,  0,  10, 40, 1.0, 0, 0, 0, 0, 0, 0, 0);
INSERT INTO Items VALUES ( 9, 'Charcoal',    1, 1, 0, 0, 4, 2.0,  3.0,  1.0,  0,  10, 40, 1.0, 0, 0, 0, 0, 0, 0, 0);
INSERT INTO Items VALUES (10, 'Iron',        2, 3, 0, 0, 1, 1.0,  0.0,  2.0,  0,   5, 30, 1.0, 0, 8, 2, 0, 0, 0, 0);
-- The sword: a recipe of two components.
INSERT INTO Items VALUES (11, 'Sword',       3, 3, 2, 3, 1, 4.0,  0.0,  3.0,  1,   2, 10, 1.0, 0,10, 2, 9, 1, 0, 0);
INSERT INTO Items VALUES (12, 'Chainmail',   3, 3, 3, 4, 1, 6.0,  0.0,  5.0,  2,   2, 10, 1.0, 0,10, 4, 0, 0, 0, 0);
-- Granite: heavier than an inventory slot's default weight budget of 6.
INSERT INTO Items VALUES (13, 'Granite',     1, 1, 0, 0, 1, 3.0,  5.0,  8.0,  0,  10, 30, 1.0, 0, 0, 0, 0, 0, 0, 0);
INSERT INTO Items VALUES (14, 'Timber',      1, 1, 0, 0, 2, 2.0,  5.0,  2.0,  0,  10, 40, 1.0, 0, 0, 0, 0, 0, 0, 0);
INSERT INTO Items VALUES (15, 'Furniture',   3, 7, 8, 4, 1, 3.0,  0.0,  6.0,  0,   2, 10, 1.0, 0,14, 3, 0, 0, 0, 0);
INSERT INTO Items VALUES (16, 'Mortar',      3, 7, 6, 1, 2, 1.0,  0.0,  2.0,  0,   5, 20, 1.0, 0,13, 1, 0, 0, 0, 0);
INSERT INTO Items VALUES (17, 'Herbs',       8, 1, 0, 0, 3, 1.0,  2.0,  0.5,  0,  10, 40, 1.0, 0, 0, 0, 0, 0, 0, 0);
INSERT INTO Items VALUES (18, 'Medicine',    3, 5, 9, 2, 2, 2.0,  0.0,  0.5,  0,   4, 20, 1.0, 0,17, 2, 0, 0, 0, 0);
INSERT INTO Items VALUES (19, 'Amulet',      5, 5,10, 3, 1, 2.0,  0.0,  0.5,  4,   1,  5, 1.0, 0,17, 1,10, 1, 0, 0);
-- The trading posts' goods.
INSERT INTO Items VALUES (20, 'Spices',      4, 2,11, 4, 1, 0.0, 40.0,  1.0,  0,   0, 10, 1.0, 0, 0, 0, 0, 0, 0, 0);
INSERT INTO Items VALUES (21, 'Silk',        4, 4,11, 5, 1, 0.0, 60.0,  1.0,  0,   0, 10, 1.0, 0, 0, 0, 0, 0, 0, 0);
INSERT INTO Items VALUES (22, 'Wine',        4, 2,11, 4, 1, 0.0, 30.0,  1.0,  0,   0, 10, 1.0, 0, 0, 0, 0, 0, 0, 0);
-- Not traded: a herd animal, and a letter written by a measure (no ingredients, no work: 1.0).
INSERT INTO Items VALUES (23, 'Cow',         6, 0, 0, 0, 1, 0.0, 50.0, 20.0,  0,   0,  0, 1.0, 0, 0, 0, 0, 0, 0, 0);
INSERT INTO Items VALUES (24, 'Letter',      7, 0, 0, 0, 0, 0.0,  0.0,  0.1,  0,   0,  0, 1.0, 1, 0, 0, 0, 0, 0, 0);
-- The sample world's further goods. Fish comes from the fishing hut without ingredients; planks
-- and dyed cloth are intermediate goods; honey is a raw good priced from its work alone (no fixed
-- price), gathered on the pasture. Cake, pie and marzipan give food to the middle, rich and
-- wealthy ranks. The robe and the marzipan are three recipe levels deep (robe <- dyed cloth <-
-- cloth <- wool; marzipan <- cake <- flour <- wheat).
INSERT INTO Items VALUES (25, 'Fish',        3, 2, 4, 2, 3, 2.0,  0.0,  0.5,  0,  10, 40, 1.0, 0, 0, 0, 0, 0, 0, 0);
INSERT INTO Items VALUES (26, 'Planks',      2, 7, 0, 0, 2, 1.0,  0.0,  1.5,  0,   5, 30, 1.0, 0,14, 1, 0, 0, 0, 0);
INSERT INTO Items VALUES (27, 'DyedCloth',   2, 4, 0, 0, 1, 2.0,  0.0,  1.0,  0,   5, 20, 1.0, 0, 6, 1,17, 1, 0, 0);
INSERT INTO Items VALUES (28, 'Honey',       1, 1, 0, 0, 2, 3.0,  0.0,  1.0,  0,  10, 30, 1.0, 0, 0, 0, 0, 0, 0, 0);
INSERT INTO Items VALUES (29, 'Cake',        3, 2, 4, 3, 2, 2.0,  0.0,  0.5,  0,   5, 30, 1.0, 0, 2, 2,28, 1, 0, 0);
INSERT INTO Items VALUES (30, 'Pie',         3, 2, 4, 4, 2, 2.5,  0.0,  0.5,  0,   4, 20, 1.0, 0, 2, 1,25, 1, 0, 0);
INSERT INTO Items VALUES (31, 'Robe',        3, 4, 7, 5, 1, 4.0,  0.0,  1.0,  3,   2, 10, 1.0, 0,27, 2, 0, 0, 0, 0);
INSERT INTO Items VALUES (32, 'Marzipan',    3, 2, 4, 5, 1, 3.0,  0.0,  0.5,  0,   2, 10, 1.0, 0,29, 1,28, 1, 0, 0);
-- A reliquary is made to order from an amulet and iron.
INSERT INTO Items VALUES (71, 'Reliquary',   9, 0, 0, 0, 1, 5.0,  0.0,  1.0,  0,   0,  0, 1.0, 0,19, 1,10, 1, 0, 0);
-- The fighters' weapon: a hired fighter gets one, and every town's market keeps a demand of at
-- least five a day.
INSERT INTO Items VALUES (61, 'Halberd',     3, 3, 2, 3, 1, 4.0, 30.0,  3.0,  1,   2, 10, 1.0, 0, 0, 0, 0, 0, 0, 0);
-- A cart escort's equipment, handed out when the escort is hired and never traded: a sword and
-- a mail shirt (its "datavalue" what it adds to the wearer's armour). They serve no citizens' need.
INSERT INTO Items VALUES (69, 'EscortSword', 3, 0, 0, 0, 1, 0.0, 25.0,  3.0,  1,   0,  0, 1.0, 0, 0, 0, 0, 0, 0, 0);
INSERT INTO Items VALUES (70, 'EscortMail',  3, 0, 0, 0, 1, 0.0, 35.0,  5.0,  2,   0,  0, 1.0, 3, 0, 0, 0, 0, 0, 0);
-- Worn goods outside the trade: a ranged weapon and two pieces of armour ("datavalue" is what an
-- armour piece adds to the wearer's armour). The helmet, the highest item ID, is a need good
-- (armour of the middle rank), so the loops over the items must reach the last ID.
INSERT INTO Items VALUES (1000, 'Longbow',   3, 0, 2, 3, 1, 4.0, 40.0,  2.0,  1,   0,  0, 1.0, 0, 0, 0, 0, 0, 0, 0);
INSERT INTO Items VALUES (1001, 'Gambeson',  3, 0, 3, 2, 1, 3.0, 20.0,  2.0,  2,   0,  0, 1.0, 4, 0, 0, 0, 0, 0, 0);
INSERT INTO Items VALUES (1002, 'Helmet',    3, 0, 3, 3, 1, 3.0, 25.0,  2.0,  3,   0,  0, 1.0, 2, 0, 0, 0, 0, 0, 0);
