-- Resource prototypes: places where an item grows by itself. "default_proto" is the building
-- prototype (a row of "Buildings") the resource stands for; "entries" holds nine values per
-- resource type: item, capacity, growth per game hour in spring, summer, autumn and winter,
-- building prototype, script function, animal prototype.
CREATE TABLE OrvelResource (
  id INTEGER PRIMARY KEY,
  name TEXT,
  default_proto INTEGER,
  resetonwinter INTEGER,
  needownership INTEGER,
  can_change INTEGER,
  hidden INTEGER,
  entries LIST
);
INSERT INTO OrvelResource VALUES (1, 'HerbMeadow', 24, 1, 0, 0, 0, '[17, 20, 1.0, 2.0, 1.0, 0.0, 24, "", 0]');
INSERT INTO OrvelResource VALUES (2, 'HiddenHerbs', 24, 1, 0, 0, 1, '[17, 10, 0.5, 1.0, 0.5, 0.0, 24, "", 0]');
-- The sample world's forest (timber) and its pasture, which is kept either for wool (a flock of
-- sheep, animal prototype 1, lives on it) or for honey; its owner may change which. Both are put
-- up for sale while nobody owns them.
INSERT INTO OrvelResource VALUES (1450, 'Forest', 1453, 0, 1, 0, 0, '[14, 40, 3.0, 4.0, 2.0, 0.5, 1453, "", 0]');
INSERT INTO OrvelResource VALUES (1451, 'Pasture', 1454, 0, 1, 1, 0, '[5, 20, 1.0, 2.0, 1.0, 0.0, 1454, "", 1, 28, 10, 0.5, 1.0, 0.5, 0.0, 1454, "", 0]');
