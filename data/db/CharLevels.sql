-- The experience a character needs for each level 1 to 10.
CREATE TABLE CharLevels (
  id INTEGER PRIMARY KEY,
  level INTEGER,
  xp INTEGER
);
INSERT INTO CharLevels VALUES (1, 1, 0);
INSERT INTO CharLevels VALUES (2, 2, 100);
INSERT INTO CharLevels VALUES (3, 3, 250);
INSERT INTO CharLevels VALUES (4, 4, 450);
INSERT INTO CharLevels VALUES (5, 5, 700);
INSERT INTO CharLevels VALUES (6, 6, 1000);
INSERT INTO CharLevels VALUES (7, 7, 1400);
INSERT INTO CharLevels VALUES (8, 8, 1900);
INSERT INTO CharLevels VALUES (9, 9, 2500);
INSERT INTO CharLevels VALUES (10, 10, 3200);
