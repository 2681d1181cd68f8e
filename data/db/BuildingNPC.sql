-- The people a building keeps: the building type ("buildingtype", a row of "BuildingTypes") they
-- belong to, their profession ("Professions"), the measure of their standard behaviour
-- ("behavior", a row of "Measures") and the building locator they appear at.
CREATE TABLE BuildingNPC (
  id INTEGER PRIMARY KEY,
  name TEXT,
  buildingtype INTEGER,
  profession INTEGER,
  behavior INTEGER,
  spawnlocator TEXT
);
INSERT INTO BuildingNPC VALUES (1, 'MarketVendor', 14, 37, 1951, 'entry1');
INSERT INTO BuildingNPC VALUES (2, 'TownCrier', 23, 10, 1951, 'entry1');
INSERT INTO BuildingNPC VALUES (3, 'Priest', 20, 11, 1952, 'entry1');
INSERT INTO BuildingNPC VALUES (4, 'KontorVendor', 34, 37, 1951, 'entry1');
-- The sample world's second town has the other church, and each town a prison with its warden.
INSERT INTO BuildingNPC VALUES (1450, 'PriestEv', 19, 11, 1952, 'entry1');
INSERT INTO BuildingNPC VALUES (1451, 'Warden', 25, 22, 1951, 'entry1');
-- Each sample town's bank keeps a clerk at its door.
INSERT INTO BuildingNPC VALUES (1950, 'BankClerk', 26, 37, 1951, 'Entry1');
-- The sample tavern's tapster stands at the counter of its taproom.
INSERT INTO BuildingNPC VALUES (2200, 'Tapster', 4, 37, 1951, 'Counter1');
