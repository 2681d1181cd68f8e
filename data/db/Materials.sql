-- Ground materials of the outdoor terrain. A material's id is also the terrain type the path
-- finder reads in the terrain's type map, so "PathPrefPatterns" weighs them by the same id.
-- "blendpriority" orders the blending of neighbouring materials (higher lies on top); "alphas"
-- are at most eight values 0..255 of the material's alpha masks. "stdpathmaterial" is the kind
-- of ground a material is to the paths: decoration presets stand only on 3 or more, and never on
-- 6 to 8 (water) or 17 (rock); roads (2) stay free.
CREATE TABLE Materials (
  id INTEGER PRIMARY KEY,
  name TEXT,
  blendpriority INTEGER,
  alphas LIST,
  stdpathmaterial INTEGER DEFAULT 0
);
INSERT INTO Materials VALUES (1, 'Meadow', 1, '[255, 200, 160, 120]', 5);
INSERT INTO Materials VALUES (2, 'Road', 4, '[255, 255, 128, 64, 32]', 2);
INSERT INTO Materials VALUES (3, 'Forest', 2, '[255, 180]', 3);
INSERT INTO Materials VALUES (4, 'Shallows', 3, '[255]', 6);
INSERT INTO Materials VALUES (5, 'DeepWater', 5, '[]', 7);
-- Trodden ground: buildings lay it round their basements (the basement's core takes material 4).
INSERT INTO Materials VALUES (31, 'Trodden', 4, '[255, 200]', 4);
