-- Model files by record number: the file is "path" + "name" + ".nif", found beside its
-- descriptor "<path><name>.model.json". "Models" serves every map type but 0, "Models_Vienna"
-- the map type 0. A decoration of the world also reads "dynamic" (the model moves with its
-- object and stays attached), "shadow" (0 none, n the blob shadow of kind n - 1) and the
-- shadow's size. Bit 0 of "flags" lets the model fade while it stands in front of the outdoor
-- camera.
CREATE TABLE Models (
  id INTEGER PRIMARY KEY,
  path TEXT,
  name TEXT,
  dynamic INTEGER DEFAULT 0,
  shadow INTEGER DEFAULT 0,
  shadowwidth INTEGER DEFAULT 0,
  shadowheight INTEGER DEFAULT 0,
  flags INTEGER DEFAULT 0
);
INSERT INTO Models (id, path, name) VALUES (1, 'objects/', 'Crate');
INSERT INTO Models (id, path, name) VALUES (2, '', 'Spot');
INSERT INTO Models (id, path, name) VALUES (3, 'objects/', 'Missing');
-- The buildings' models; their locators (footprint corners, water side, entry) are the files
-- "Objects/buildings/<name>.cmf" that tools/pathdata builds from data/objects/buildings/.
INSERT INTO Models (id, path, name) VALUES (10, 'buildings/', 'Hut');
INSERT INTO Models (id, path, name) VALUES (11, 'buildings/', 'House');
INSERT INTO Models (id, path, name) VALUES (12, 'buildings/', 'Farm');
INSERT INTO Models (id, path, name) VALUES (13, 'buildings/', 'Tavern');
INSERT INTO Models (id, path, name) VALUES (14, 'buildings/', 'Bakery');
INSERT INTO Models (id, path, name) VALUES (15, 'buildings/', 'Smithy');
INSERT INTO Models (id, path, name) VALUES (16, 'buildings/', 'Workshop');
INSERT INTO Models (id, path, name) VALUES (17, 'buildings/', 'Mine');
INSERT INTO Models (id, path, name) VALUES (18, 'buildings/', 'Chapel');
INSERT INTO Models (id, path, name) VALUES (19, 'buildings/', 'Market');
INSERT INTO Models (id, path, name) VALUES (20, 'buildings/', 'Townhall');
INSERT INTO Models (id, path, name) VALUES (21, 'buildings/', 'Well');
INSERT INTO Models (id, path, name) VALUES (22, 'buildings/', 'Kontor');
-- Buildings fade when the camera comes close; the well is small enough to stay.
UPDATE Models SET flags = 1 WHERE id BETWEEN 10 AND 22 AND id <> 21;
-- Decorations of the countryside: a haystack and a bush with blob shadows, a signpost named
-- with its ending, a flag that waves (dynamic).
INSERT INTO Models VALUES (30, 'objects/decorations/', 'Haystack', 0, 1, 300, 300, 1);
INSERT INTO Models VALUES (31, 'objects/decorations/', 'Signpost.nif', 0, 0, 0, 0, 0);
INSERT INTO Models VALUES (32, 'objects/decorations/', 'Bush.spt', 0, 2, 200, 200, 0);
INSERT INTO Models VALUES (33, 'objects/decorations/', 'Flag', 1, 0, 0, 0, 0);
-- The developer views' locator marker (the row number is the one the views ask for).
INSERT INTO Models (id, path, name) VALUES (461, '', 'Spot');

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
-- The town-wall pieces: walls of 4 and 3 blocks, a gate of 3 and two corner towers. Their locators
-- "Walledge1" to "Walledge3" (the start, the heading and the far end) are the files
-- "Objects/buildings/citywallsystem/<name>.cmf" that tools/pathdata builds.
INSERT INTO Models (id, path, name) VALUES (570, 'buildings/citywallsystem/', 'Wall4');
INSERT INTO Models (id, path, name) VALUES (571, 'buildings/citywallsystem/', 'Wall3');
INSERT INTO Models (id, path, name) VALUES (572, 'buildings/citywallsystem/', 'Gate3');
INSERT INTO Models (id, path, name) VALUES (573, 'buildings/citywallsystem/', 'Edge1');
INSERT INTO Models (id, path, name) VALUES (574, 'buildings/citywallsystem/', 'Edge2');
-- A wooden fence's elements: a fence cycles through the numbered models so that neighbours
-- differ. The fence's end handles (editor only) show the edge marker.
INSERT INTO Models (id, path, name) VALUES (1450, 'objects/fences/', 'WoodFence00');
INSERT INTO Models (id, path, name) VALUES (1451, 'objects/fences/', 'WoodFence01');
INSERT INTO Models (id, path, name) VALUES (1452, 'objects/fences/', 'WoodFence02');
INSERT INTO Models (id, path, name) VALUES (1453, 'objects/fences/', 'WoodFence03');
INSERT INTO Models (id, path, name) VALUES (6381, 'Editor/', 'edgemarker');
-- The countryside's free decorations, kept by the world's terrain decorator: two trees (".spt",
-- their ground a circle), a boulder and a wayside cross. "flags": bit 0 fades before the outdoor
-- camera, bit 1 shows even at the lowest decoration level; an element whose flags are exactly 2
-- or 3 belongs to its place and stays when a building is placed over it. Trees and boulder cast
-- blob shadows of kinds 0 and 1 ("shadow" is the kind + 1).
INSERT INTO Models VALUES (4300, 'objects/decorations/', 'Oak.spt', 0, 1, 600, 600, 1);
INSERT INTO Models VALUES (4301, 'objects/decorations/', 'Pine.spt', 0, 1, 400, 400, 1);
INSERT INTO Models VALUES (4302, 'objects/decorations/', 'Boulder', 0, 2, 250, 200, 0);
INSERT INTO Models VALUES (4303, 'objects/decorations/', 'WaysideCross', 0, 0, 0, 0, 3);
-- The small pieces of the buildings' decoration presets (data/presets/): a barrel stands as a
-- model of its own, a woodpile as a terrain decoration (its "Decorators" row).
INSERT INTO Models (id, path, name) VALUES (4250, 'objects/decorations/', 'Barrel');
INSERT INTO Models (id, path, name) VALUES (4251, 'objects/decorations/', 'Woodpile');
-- An editor marker kept in a folder written with backslashes, as older tools wrote them; no
-- world places it.
INSERT INTO Models (id, path, name) VALUES (4400, 'editor\markers\flags\', 'Pin');
