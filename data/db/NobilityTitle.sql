-- Nobility titles by rank (1 bondsman to 9; 0 is no title): "price" is what the title is worth
-- in a dynasty's capital, "script" the Lua file under "scripts/" whose functions "TakeTitle" and
-- "LooseTitle" run on the dynasty (alias "TitleHolder") when it gains or loses the rank; ranks
-- without a script change nothing else.
CREATE TABLE NobilityTitle (
  id INTEGER PRIMARY KEY,
  name TEXT,
  price INTEGER,
  script TEXT
);
INSERT INTO NobilityTitle VALUES (1, 'unfreier',  0, NULL);
INSERT INTO NobilityTitle VALUES (2, 'gemeiner',  100, NULL);
INSERT INTO NobilityTitle VALUES (3, 'buerger',   1000, 'Titles/Buerger.lua');
INSERT INTO NobilityTitle VALUES (4, 'patrizier', 3000, 'Titles/Patrizier.lua');
INSERT INTO NobilityTitle VALUES (5, 'edelmann',  6000, NULL);
INSERT INTO NobilityTitle VALUES (6, 'landgraf',  10000, NULL);
INSERT INTO NobilityTitle VALUES (7, 'freiherr',  16000, NULL);
INSERT INTO NobilityTitle VALUES (8, 'baron',     25000, NULL);
INSERT INTO NobilityTitle VALUES (9, 'graf',      40000, NULL);
