-- A PostGIS source of the GIS tests of swde-export: parcels with holes and curves, boundary points
-- with heights and the parcels' addresses, in tables and columns named after the codes (quoted, as PostgreSQL folds other names to
-- lower case).
CREATE EXTENSION postgis;

CREATE TABLE "G5DZE" (
    fid serial PRIMARY KEY,
    ident text,
    "headerFlag" boolean,
    "G5IDD" text,
    "G5NOS" text,
    "G5DWR" date,
    "G5PEW" double precision,
    "G5DTW" timestamp,
    "L_G5RADR" text,
    "G_G5RKRG" text,
    geom geometry(Geometry, 2177)
);

INSERT INTO "G5DZE" (ident, "headerFlag", "G5IDD", "G5NOS", "G5DWR", "G5PEW", "G5DTW", "L_G5RADR", "G_G5RKRG", geom)
VALUES
    ('DZ.1', true, '106101_1.0003.12/3', 'LD1M/00012345/6', '2014-05-12', 4800.5, '2015-03-02 08:00:00',
     'ADR.1 ADR.2', 'PL.PZGiK.1061 P.1061.2015.42',
     ST_GeomFromText('POLYGON ((6543100 5712100,6543180 5712100,6543180 5712160,6543100 5712160,6543100 5712100),'
                     '(6543120 5712120,6543140 5712120,6543140 5712140,6543120 5712120))', 2177)),
    ('DZ.3', NULL, '106101_1.0003.14', 'Księga Łąkowa', '2013-11-30', 1963.5, NULL, 'ADR.1', NULL,
     ST_GeomFromText('CURVEPOLYGON (COMPOUNDCURVE (CIRCULARSTRING (6543100 5712200,6543130 5712230,6543160 5712200),'
                     '(6543160 5712200,6543160 5712170,6543100 5712170,6543100 5712200)),'
                     'CIRCULARSTRING (6543120 5712190,6543140 5712190,6543120 5712190))', 2177)),
    ('DZ.5', false, '106101_1.0003.16', NULL, NULL, NULL, '2015-03-02 08:00:00', NULL,
     'PL.PZGiK.1061 P.1061.2015.42',
     ST_GeomFromText('MULTISURFACE (CURVEPOLYGON (COMPOUNDCURVE ((6543600 5712100,6543700 5712100),'
                     'CIRCULARSTRING (6543700 5712100,6543750 5712150,6543700 5712200),'
                     '(6543700 5712200,6543600 5712200,6543600 5712100)),'
                     '(6543610 5712110,6543620 5712110,6543620 5712120,6543610 5712110)),'
                     '((6543800 5712100,6543850 5712100,6543850 5712150,6543800 5712100)))', 2177));

CREATE TABLE "G5PZG" (
    fid serial PRIMARY KEY,
    ident text,
    "G5NRP" text,
    "G5ZRD" integer,
    "G5STB" integer,
    geom geometry(PointZ, 2177)
);

INSERT INTO "G5PZG" (ident, "G5NRP", "G5ZRD", "G5STB", geom)
VALUES ('PZG.1', '106101_1.0003.101', 1, 1, ST_GeomFromText('POINT Z (6543100 5712100 187.25)', 2177)),
       ('PZG.2', '106101_1.0003.102', 1, NULL, ST_GeomFromText('POINT Z (6543180 5712100 186.5)', 2177));

-- The addresses the parcels point at: a table without geometry, read because --layer names it.
CREATE TABLE "G5ADR" (
    fid serial PRIMARY KEY,
    ident text,
    "G5MSC" text,
    "G5ULC" text,
    "G5NRA" text
);

INSERT INTO "G5ADR" (ident, "G5MSC", "G5ULC", "G5NRA")
VALUES ('ADR.1', 'Łódź', 'Piotrkowska', '104'),
       ('ADR.2', 'Łódź', 'Piotrkowska', '106');
