// The entry points of the plugin ogr_SWDE.so: GDAL looks for GDALRegister_<name> in a plugin named
// ogr_<name>, then for GDALRegisterMe.
#include "OgrSwdeDriver.h"

#define SWDE_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

SWDE_PLUGIN_EXPORT void GDALRegister_SWDE();
SWDE_PLUGIN_EXPORT void GDALRegisterMe();

void GDALRegister_SWDE() {
    SwdeRegisterOgrDriver();
}

void GDALRegisterMe() {
    SwdeRegisterOgrDriver();
}
