-- Dynasty colours by number: rows 0 to 15 for the houses of players and computer players,
-- 16 to 31 for the shadow dynasties (the same hues, darker). "r", "g", "b" are 0 to 255.
CREATE TABLE DynastyColors (
  id INTEGER PRIMARY KEY,
  r INTEGER,
  g INTEGER,
  b INTEGER
);
INSERT INTO DynastyColors VALUES ( 0, 242,  48,  48);
INSERT INTO DynastyColors VALUES ( 1, 242, 121,  48);
INSERT INTO DynastyColors VALUES ( 2, 242, 194,  48);
INSERT INTO DynastyColors VALUES ( 3, 218, 242,  48);
INSERT INTO DynastyColors VALUES ( 4, 145, 242,  48);
INSERT INTO DynastyColors VALUES ( 5,  73, 242,  48);
INSERT INTO DynastyColors VALUES ( 6,  48, 242,  97);
INSERT INTO DynastyColors VALUES ( 7,  48, 242, 170);
INSERT INTO DynastyColors VALUES ( 8,  48, 242, 242);
INSERT INTO DynastyColors VALUES ( 9,  48, 170, 242);
INSERT INTO DynastyColors VALUES (10,  48,  97, 242);
INSERT INTO DynastyColors VALUES (11,  73,  48, 242);
INSERT INTO DynastyColors VALUES (12, 145,  48, 242);
INSERT INTO DynastyColors VALUES (13, 218,  48, 242);
INSERT INTO DynastyColors VALUES (14, 242,  48, 194);
INSERT INTO DynastyColors VALUES (15, 242,  48, 121);
INSERT INTO DynastyColors VALUES (16, 140,  28,  28);
INSERT INTO DynastyColors VALUES (17, 140,  70,  28);
INSERT INTO DynastyColors VALUES (18, 140, 112,  28);
INSERT INTO DynastyColors VALUES (19, 126, 140,  28);
INSERT INTO DynastyColors VALUES (20,  84, 140,  28);
INSERT INTO DynastyColors VALUES (21,  42, 140,  28);
INSERT INTO DynastyColors VALUES (22,  28, 140,  56);
INSERT INTO DynastyColors VALUES (23,  28, 140,  98);
INSERT INTO DynastyColors VALUES (24,  28, 140, 140);
INSERT INTO DynastyColors VALUES (25,  28,  98, 140);
INSERT INTO DynastyColors VALUES (26,  28,  56, 140);
INSERT INTO DynastyColors VALUES (27,  42,  28, 140);
INSERT INTO DynastyColors VALUES (28,  84,  28, 140);
INSERT INTO DynastyColors VALUES (29, 126,  28, 140);
INSERT INTO DynastyColors VALUES (30, 140,  28, 112);
INSERT INTO DynastyColors VALUES (31, 140,  28,  70);
