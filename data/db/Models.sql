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

CREATE TABLE Models_Vienna (
  id INTEGER PRIMARY KEY,
  path TEXT,
  name TEXT
);
INSERT INTO Models_Vienna VALUES (1, '', 'Arrow_Vector');
