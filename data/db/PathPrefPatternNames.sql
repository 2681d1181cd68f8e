-- The path-preference patterns of the movers: a pattern's id is its row, "name" tells which
-- mover uses it, and the float columns are its movement values (speeds walking, running and
-- sneaking, how near it must come to its goal, its turning speed, the build time of its paths).
CREATE TABLE PathPrefPatternNames (
  id INTEGER PRIMARY KEY,
  name TEXT,
  movspeedz REAL,
  movspeedzrun REAL,
  movspeedzsneak REAL,
  reachprecision REAL,
  rotspeedy REAL,
  buildtime REAL
);
INSERT INTO PathPrefPatternNames VALUES (1, 'SimOutdoor', 160.0, 380.0, 80.0, 40.0, 360.0, 0.5);
INSERT INTO PathPrefPatternNames VALUES (2, 'SimIndoor', 120.0, 260.0, 60.0, 20.0, 360.0, 0.5);
INSERT INTO PathPrefPatternNames VALUES (3, 'Wagon', 220.0, 220.0, 220.0, 80.0, 90.0, 1.0);
INSERT INTO PathPrefPatternNames VALUES (4, 'OxWagon', 140.0, 140.0, 140.0, 80.0, 60.0, 1.0);
INSERT INTO PathPrefPatternNames VALUES (5, 'HorseWagon', 260.0, 320.0, 260.0, 80.0, 90.0, 1.0);
INSERT INTO PathPrefPatternNames VALUES (6, 'Fisherboat', 200.0, 200.0, 200.0, 120.0, 45.0, 2.0);
INSERT INTO PathPrefPatternNames VALUES (7, 'CogSmall', 240.0, 240.0, 240.0, 160.0, 30.0, 2.0);
INSERT INTO PathPrefPatternNames VALUES (8, 'Carrack', 260.0, 260.0, 260.0, 200.0, 25.0, 2.0);
INSERT INTO PathPrefPatternNames VALUES (9, 'Hulk', 200.0, 200.0, 200.0, 200.0, 20.0, 2.0);
INSERT INTO PathPrefPatternNames VALUES (10, 'CogBig', 250.0, 250.0, 250.0, 220.0, 20.0, 2.0);
