-- Abilities a character buys with a point of the tier "minlevel": "skill" must reach
-- "skilllevel" (0 none), "class1".."class3" limit the classes (0 none), "target" names who gets
-- the impacts (1 the character, 2 its workers, 3 its workshops, 4 its children, 5 itself and its
-- workers), "list" holds pairs (value, impact).
CREATE TABLE abilities (
  id INTEGER PRIMARY KEY,
  name TEXT,
  minlevel INTEGER,
  skill INTEGER,
  skilllevel INTEGER,
  maxcount INTEGER,
  target INTEGER,
  target_building_class INTEGER,
  class1 INTEGER,
  class2 INTEGER,
  class3 INTEGER,
  list LIST
);
INSERT INTO abilities VALUES (1, 'Tough', 1, 1, 2, 2, 1, 0, 0, 0, 0, '[10.0, 48]');
INSERT INTO abilities VALUES (2, 'Haggler', 2, 9, 3, 1, 1, 0, 1, 5, 0, '[1.0, 9]');
INSERT INTO abilities VALUES (3, 'MasterCraftsman', 3, 5, 5, 1, 2, 0, 2, 0, 0, '[0.1, 2]');
INSERT INTO abilities VALUES (4, 'StarGazer', 2, 0, 0, 1, 1, 0, 0, 0, 0, '[2.0, 53]');
-- Abilities for workshops, workers and children: "target_building_class" names the building
-- type a workshop must have (0 any workshop).
INSERT INTO abilities VALUES (5, 'SmithsGuild', 2, 5, 3, 1, 3, 7, 2, 0, 0, '[1.1, 2]');
INSERT INTO abilities VALUES (6, 'Upbringing', 1, 0, 0, 2, 4, 0, 0, 0, 0, '[1.0, 580, 1.0, 586]');
INSERT INTO abilities VALUES (7, 'Foreman', 3, 0, 0, 1, 5, 0, 0, 0, 0, '[1.0, 584]');
INSERT INTO abilities VALUES (8, 'Bookkeeper', 1, 9, 2, 1, 1, 0, 1, 3, 5, '[1.0, 588, 10.0, 36]');
