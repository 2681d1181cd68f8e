-- The skills by their id (row 0 belongs to no skill); "name" makes the skill's text label.
CREATE TABLE Skills (
  id INTEGER PRIMARY KEY,
  name TEXT
);
INSERT INTO Skills VALUES (0, 'none');
INSERT INTO Skills VALUES (1, 'constitution');
INSERT INTO Skills VALUES (2, 'dexterity');
INSERT INTO Skills VALUES (3, 'charisma');
INSERT INTO Skills VALUES (4, 'fighting');
INSERT INTO Skills VALUES (5, 'craftsmanship');
INSERT INTO Skills VALUES (6, 'shadow arts');
INSERT INTO Skills VALUES (7, 'rhetoric');
INSERT INTO Skills VALUES (8, 'empathy');
INSERT INTO Skills VALUES (9, 'bargaining');
INSERT INTO Skills VALUES (10, 'secret knowledge');
