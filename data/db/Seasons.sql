-- The ground textures of each season (1 spring .. 4 winter): "materials" lists pairs of a
-- material (a row of "Materials") and the texture it shows in that season. Row 0 is no season.
CREATE TABLE Seasons (
  id INTEGER PRIMARY KEY,
  name TEXT,
  materials LIST
);
INSERT INTO Seasons VALUES (1, 'Spring', '[1, "terrain/meadow_s.dds", 2, "terrain/road.dds", 3, "terrain/forest_s.dds", 4, "terrain/shallows.dds", 5, "terrain/deepwater.dds", 31, "terrain/trodden.dds"]');
INSERT INTO Seasons VALUES (2, 'Summer', '[1, "terrain/meadow.dds", 2, "terrain/road.dds", 3, "terrain/forest.dds", 4, "terrain/shallows.dds", 5, "terrain/deepwater.dds", 31, "terrain/trodden.dds"]');
INSERT INTO Seasons VALUES (3, 'Autumn', '[1, "terrain/meadow_a.dds", 2, "terrain/road.dds", 3, "terrain/forest_a.dds", 4, "terrain/shallows.dds", 5, "terrain/deepwater.dds", 31, "terrain/trodden.dds"]');
INSERT INTO Seasons VALUES (4, 'Winter', '[1, "terrain/meadow_w.dds", 2, "terrain/road_w.dds", 3, "terrain/forest_w.dds", 4, "terrain/ice.dds", 5, "terrain/deepwater.dds", 31, "terrain/trodden.dds"]');
