-- Reaching "level" grants one ability point of the tier "abilitylevel".
CREATE TABLE abilitypoints (
  id INTEGER PRIMARY KEY,
  level INTEGER,
  abilitylevel INTEGER
);
INSERT INTO abilitypoints VALUES (1, 2, 1);
INSERT INTO abilitypoints VALUES (2, 3, 1);
INSERT INTO abilitypoints VALUES (3, 4, 2);
INSERT INTO abilitypoints VALUES (4, 6, 2);
INSERT INTO abilitypoints VALUES (5, 8, 3);
