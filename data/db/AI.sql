-- The computer players' strategy dimensions and their table-built plan tree.

-- One row per AI character type (a strategy dimension), numbered from 0: "is_fixed_value" 1
-- pins the weight to "fixed_value", else the weight is free and the free weights share 1.
-- Number 3 is missing on purpose: a gap is a dimension fixed at 0.
-- Every plan built from a folder of "scripts/ai" has type 0, and a plan's weight is multiplied by
-- its type's weight: type 0 is pinned at 1.0, so that those plans weigh what their scripts say.
CREATE TABLE AICharacterType (
  id INTEGER PRIMARY KEY,
  name TEXT,
  is_fixed_value INTEGER,
  fixed_value REAL
);
INSERT INTO AICharacterType VALUES (0, 'Steady', 1, 1.0);
INSERT INTO AICharacterType VALUES (1, 'Trader', 0, 0.0);
INSERT INTO AICharacterType VALUES (2, 'Builder', 0, 0.0);
INSERT INTO AICharacterType VALUES (4, 'Schemer', 0, 0.0);

-- The plans of a tree built from a table: each row's "prescript" names its father's row. Its
-- own number or 0 puts a plan at the top; so does a father without a plan (row 1 has no script,
-- so it is none; row 2 does not exist, and pointing at it is reported). "scriptfilename" lies
-- under "scripts/ai/". Row 0 never becomes a plan.
CREATE TABLE AIPlans (
  id INTEGER PRIMARY KEY,
  name TEXT,
  scriptfilename TEXT,
  prescript INTEGER,
  character_type INTEGER
);
INSERT INTO AIPlans VALUES (0, 'Root', NULL, 0, 0);
INSERT INTO AIPlans VALUES (1, 'Nothing', NULL, 0, 0);
INSERT INTO AIPlans VALUES (3, 'Build', 'BaseTree/b.lua', 3, 2);
INSERT INTO AIPlans VALUES (4, 'Market', 'BaseTree/a/c.lua', 3, 1);
INSERT INTO AIPlans VALUES (5, 'Trade', 'BaseTree/a.lua', 1, 1);
INSERT INTO AIPlans VALUES (6, 'Scheme', 'BaseTree/b.lua', 2, 4);
INSERT INTO AIPlans VALUES (7, 'Rest', 'BaseTree/a.lua', 0, 0);
