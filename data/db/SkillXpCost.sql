-- The experience that raising a skill to "value" costs, by the skill's cost class for the
-- character's class (1 cheap, 2 middle, 3 dear); rows in value order from 2 to 11.
CREATE TABLE SkillXpCost (
  id INTEGER PRIMARY KEY,
  value INTEGER,
  cost1 INTEGER,
  cost2 INTEGER,
  cost3 INTEGER
);
INSERT INTO SkillXpCost VALUES (0, 2, 10, 15, 20);
INSERT INTO SkillXpCost VALUES (1, 3, 20, 30, 40);
INSERT INTO SkillXpCost VALUES (2, 4, 30, 45, 60);
INSERT INTO SkillXpCost VALUES (3, 5, 40, 60, 80);
INSERT INTO SkillXpCost VALUES (4, 6, 50, 75, 100);
INSERT INTO SkillXpCost VALUES (5, 7, 60, 90, 120);
INSERT INTO SkillXpCost VALUES (6, 8, 70, 105, 140);
INSERT INTO SkillXpCost VALUES (7, 9, 80, 120, 160);
INSERT INTO SkillXpCost VALUES (8, 10, 90, 135, 180);
INSERT INTO SkillXpCost VALUES (9, 11, 100, 150, 200);
