-- Professions by their value: "classid" is the character class of the people of the profession
-- (1 patron, 2 artisan, 3 scholar, 4 chiseler, 5 bondman; 0 none), "working_start" the hour
-- their work begins and "working_time" its length in hours; the ten skill columns are the
-- profession's base values (1 to 10); "gender" is who may be hired for it (0 women, 1 men,
-- 2 either).
CREATE TABLE Professions (
  id INTEGER PRIMARY KEY,
  name TEXT,
  classid INTEGER,
  working_time INTEGER,
  working_start INTEGER,
  consti INTEGER,
  dex INTEGER,
  charisma INTEGER,
  fighting INTEGER,
  craftman INTEGER,
  shadow INTEGER,
  rhetoric INTEGER,
  empathy INTEGER,
  bargain INTEGER,
  secret INTEGER,
  gender INTEGER
);
--                              id  name           cls time start co dx ch fi cr sh rh em ba se ge
INSERT INTO Professions VALUES ( 0, 'none',         0,  0,  0,    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2);
INSERT INTO Professions VALUES ( 1, 'peasant',      1, 10,  6,    5, 3, 2, 2, 3, 1, 1, 3, 3, 1, 2);
INSERT INTO Professions VALUES ( 2, 'brewer',       1,  9,  8,    4, 3, 4, 2, 4, 1, 3, 3, 4, 1, 2);
INSERT INTO Professions VALUES ( 4, 'baker',        1,  9,  4,    4, 4, 3, 1, 5, 1, 2, 3, 3, 1, 2);
INSERT INTO Professions VALUES ( 5, 'blacksmith',   2, 10,  7,    6, 4, 2, 4, 6, 1, 1, 2, 3, 1, 2);
INSERT INTO Professions VALUES ( 6, 'joiner',       2,  9,  7,    4, 5, 2, 2, 6, 1, 2, 2, 3, 1, 2);
INSERT INTO Professions VALUES ( 7, 'tailor',       2,  9,  8,    3, 6, 3, 1, 5, 1, 2, 3, 4, 1, 2);
INSERT INTO Professions VALUES ( 9, 'alchemist',    3,  8,  9,    2, 4, 3, 1, 3, 3, 3, 3, 3, 6, 2);
INSERT INTO Professions VALUES (10, 'towncrier',    0,  8,  8,    3, 2, 5, 1, 1, 1, 6, 3, 2, 1, 2);
INSERT INTO Professions VALUES (11, 'priest',       3,  8,  7,    2, 2, 5, 1, 1, 1, 6, 6, 2, 4, 2);
INSERT INTO Professions VALUES (13, 'miner',        2, 10,  6,    7, 3, 1, 3, 4, 1, 1, 1, 2, 1, 2);
INSERT INTO Professions VALUES (16, 'lumberjack',   2, 10,  6,    6, 3, 1, 3, 4, 1, 1, 2, 2, 1, 2);
INSERT INTO Professions VALUES (19, 'dynastychar',  0,  0,  0,    3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 2);
-- The city guard keeps the streets day and night.
INSERT INTO Professions VALUES (21, 'cityguard',    4, 24,  0,    5, 4, 2, 6, 1, 2, 1, 2, 1, 2, 2);
-- The prison's warden keeps the cells day and night.
INSERT INTO Professions VALUES (22, 'prisonguard',  4, 24,  0,    6, 3, 2, 6, 1, 2, 1, 2, 1, 2, 2);
-- The town guard that the town hall hires for its settlement.
INSERT INTO Professions VALUES (25, 'eliteguard',   4, 24,  0,    6, 4, 2, 7, 1, 2, 1, 2, 1, 2, 2);
INSERT INTO Professions VALUES (29, 'fisher',       1, 10,  5,    4, 5, 2, 1, 4, 1, 1, 2, 3, 1, 2);
INSERT INTO Professions VALUES (37, 'vendor',       0,  9,  8,    3, 3, 5, 1, 1, 2, 5, 3, 7, 1, 2);
-- The watch keeps the town day and night: 24 hours or more means always at work, without
-- appointments to walk to.
INSERT INTO Professions VALUES (61, 'watchman',     4, 24,  0,    5, 4, 2, 6, 1, 2, 1, 2, 1, 2, 2);
