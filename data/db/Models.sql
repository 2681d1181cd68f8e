-- Model files by record number: the file is "path" + "name" + ".nif", found beside its
-- descriptor "<path><name>.model.json". "Models" serves every map type but 0, "Models_Vienna"
-- the map type 0.
CREATE TABLE Models (
  id INTEGER PRIMARY KEY,
  path TEXT,
  name TEXT
);
INSERT INTO Models VALUES (1, 'objects/', 'Crate');
INSERT INTO Models VALUES (2, '', 'Spot');
INSERT INTO Models VALUES (3, 'objects/', 'Missing');
-- The buildings' models; their locators (footprint corners, water side, entry) are the files
-- "Objects/buildings/<name>.cmf" that tools/pathdata builds from data/objects/buildings/.
INSERT INTO Models VALUES (10, 'buildings/', 'Hut');
INSERT INTO Models VALUES (11, 'buildings/', 'House');
INSERT INTO Models VALUES (12, 'buildings/', 'Farm');
INSERT INTO Models VALUES (13, 'buildings/', 'Tavern');
INSERT INTO Models VALUES (14, 'buildings/', 'Bakery');
INSERT INTO Models VALUES (15, 'buildings/', 'Smithy');
INSERT INTO Models VALUES (16, 'buildings/', 'Workshop');
INSERT INTO Models VALUES (17, 'buildings/', 'Mine');
INSERT INTO Models VALUES (18, 'buildings/', 'Chapel');
INSERT INTO Models VALUES (19, 'buildings/', 'Market');
INSERT INTO Models VALUES (20, 'buildings/', 'Townhall');
INSERT INTO Models VALUES (21, 'buildings/', 'Well');
INSERT INTO Models VALUES (22, 'buildings/', 'Kontor');

CREATE TABLE Models_Vienna (
  id INTEGER PRIMARY KEY,
  path TEXT,
  name TEXT
);
INSERT INTO Models_Vienna VALUES (1, '', 'Arrow_Vector');
-- The same buildings; the town hall of these maps is a model of its own.
INSERT INTO Models_Vienna VALUES (10, 'buildings/', 'Hut');
INSERT INTO Models_Vienna VALUES (11, 'buildings/', 'House');
INSERT INTO Models_Vienna VALUES (12, 'buildings/', 'Farm');
INSERT INTO Models_Vienna VALUES (13, 'buildings/', 'Tavern');
INSERT INTO Models_Vienna VALUES (14, 'buildings/', 'Bakery');
INSERT INTO Models_Vienna VALUES (15, 'buildings/', 'Smithy');
INSERT INTO Models_Vienna VALUES (16, 'buildings/', 'Workshop');
INSERT INTO Models_Vienna VALUES (17, 'buildings/', 'Mine');
INSERT INTO Models_Vienna VALUES (18, 'buildings/', 'Chapel');
INSERT INTO Models_Vienna VALUES (19, 'buildings/', 'Market');
INSERT INTO Models_Vienna VALUES (20, 'buildings/', 'Townhall_Vienna');
INSERT INTO Models_Vienna VALUES (21, 'buildings/', 'Well');
INSERT INTO Models_Vienna VALUES (22, 'buildings/', 'Kontor');
