// The GDAL vector driver "SWDE": SWDE 2.0 files opened for reading and written by ogr2ogr.
#pragma once

/// Registers the driver with GDAL's driver manager, once; the plugin's entry points call it.
void SwdeRegisterOgrDriver();
