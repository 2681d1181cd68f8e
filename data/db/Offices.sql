-- Offices of a town, one row per office and town level ("settlementlevel", 2 village to 6
-- imperial capital; a trading post has none). "level" is the office level (0 lowest), "income"
-- the office's income, "officetype" the kind of office, "title" the part of its title label,
-- "script" the office's script below "scripts/" (its "InitOffice" names the office's privileges;
-- empty for none) and "voters" the ids of the offices whose holders vote for it, separated by
-- spaces.
CREATE TABLE Offices (
  id INTEGER PRIMARY KEY,
  officetype INTEGER,
  title TEXT,
  script TEXT,
  level INTEGER,
  income INTEGER,
  voters TEXT,
  settlementlevel INTEGER
);
--                          id type title           script lvl income voters   town
INSERT INTO Offices VALUES (  1, 1, 'Constable',    '',    0,   50,   '',       2);
INSERT INTO Offices VALUES (  2, 2, 'Scribe',       '',    0,   50,   '',       2);
INSERT INTO Offices VALUES (  3, 3, 'Mayor',        '',    1,  100,   '1 2 4',  2);
INSERT INTO Offices VALUES (  4, 11,'Watchman',     '',    0,   50,   '',       2);
INSERT INTO Offices VALUES ( 11, 1, 'Constable',    '',    0,   50,   '',       3);
INSERT INTO Offices VALUES ( 12, 2, 'Scribe',       '',    0,   50,   '',       3);
INSERT INTO Offices VALUES ( 13, 4, 'Alderman',     '',    1,  100,   '11 12',  3);
INSERT INTO Offices VALUES ( 14, 5, 'Treasurer',    '',    1,  100,   '11 12',  3);
INSERT INTO Offices VALUES ( 15, 3, 'Mayor',        '',    2,  150,   '13 14',  3);
INSERT INTO Offices VALUES ( 21, 1, 'Constable',    '',    0,   50,   '',       4);
INSERT INTO Offices VALUES ( 22, 2, 'Scribe',       '',    0,   50,   '',       4);
INSERT INTO Offices VALUES ( 23, 4, 'Alderman',     '',    1,  100,   '21 22',  4);
INSERT INTO Offices VALUES ( 24, 5, 'Treasurer',    '',    1,  100,   '21 22',  4);
INSERT INTO Offices VALUES ( 25, 6, 'Judge',        '',    2,  150,   '23 24',  4);
INSERT INTO Offices VALUES ( 26, 7, 'Bailiff',      '',    2,  150,   '23 24',  4);
INSERT INTO Offices VALUES ( 27, 3, 'Mayor',        '',    3,  200,   '25 26',  4);
INSERT INTO Offices VALUES ( 31, 1, 'Constable',    '',    0,   50,   '',       5);
INSERT INTO Offices VALUES ( 32, 2, 'Scribe',       '',    0,   50,   '',       5);
INSERT INTO Offices VALUES ( 33, 4, 'Alderman',     '',    1,  100,   '31 32',  5);
INSERT INTO Offices VALUES ( 34, 5, 'Treasurer',    '',    1,  100,   '31 32',  5);
INSERT INTO Offices VALUES ( 35, 6, 'Judge',        '',    2,  150,   '33 34',  5);
INSERT INTO Offices VALUES ( 36, 7, 'Bailiff',      '',    2,  150,   '33 34',  5);
INSERT INTO Offices VALUES ( 37, 8, 'Chancellor',   '',    3,  200,   '35 36',  5);
INSERT INTO Offices VALUES ( 38, 9, 'Marshal',      '',    3,  200,   '35 36',  5);
INSERT INTO Offices VALUES ( 39, 3, 'Mayor',        '',    4,  250,   '37 38',  5);
INSERT INTO Offices VALUES ( 41, 1, 'Constable',    '',    0,   50,   '',       6);
INSERT INTO Offices VALUES ( 42, 2, 'Scribe',       '',    0,   50,   '',       6);
INSERT INTO Offices VALUES ( 43, 4, 'Alderman',     '',    1,  100,   '41 42',  6);
INSERT INTO Offices VALUES ( 44, 5, 'Treasurer',    '',    1,  100,   '41 42',  6);
INSERT INTO Offices VALUES ( 45, 6, 'Judge',        '',    2,  150,   '43 44',  6);
INSERT INTO Offices VALUES ( 46, 7, 'Bailiff',      '',    2,  150,   '43 44',  6);
INSERT INTO Offices VALUES ( 47, 8, 'Chancellor',   '',    3,  200,   '45 46',  6);
INSERT INTO Offices VALUES ( 48, 9, 'Marshal',      '',    3,  200,   '45 46',  6);
INSERT INTO Offices VALUES ( 49, 3, 'Mayor',        '',    4,  250,   '47 48',  6);
INSERT INTO Offices VALUES ( 50,10, 'Elector',      '',    5,  300,   '49',     6);
-- The sample towns' further offices: the kinds 6 (the tax office), 9 (the office that sells the
-- town's land) and 36 (the office that passes to the holder's oldest child), all at level 0 and
-- voted by level 1; in the village (where the sample towns start) and again in the small town.
INSERT INTO Offices VALUES (1650, 6, 'TaxCollector', 'Offices/TaxCollector.lua', 0, 50, '', 2);
INSERT INTO Offices VALUES (1651, 9, 'LandReeve',    'Offices/LandReeve.lua',    0, 50, '', 2);
INSERT INTO Offices VALUES (1652, 36,'Steward',      'Offices/Steward.lua',      0, 50, '', 2);
INSERT INTO Offices VALUES (1750, 6, 'TaxCollector', 'Offices/TaxCollector.lua', 0, 50, '', 3);
INSERT INTO Offices VALUES (1751, 9, 'LandReeve',    'Offices/LandReeve.lua',    0, 50, '', 3);
INSERT INTO Offices VALUES (1752, 36,'Steward',      'Offices/Steward.lua',      0, 50, '', 3);
