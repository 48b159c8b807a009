// The header sections of the SWDE file, written at close between the header line and the SO section.
#include "export/CFileSWDE20.h"

// SN with the chosen coordinate system, then SP and ST; the first error ends the header.
COrvError CFileSWDE20::WriteHeaderSections(const CCoorSyst& system) {
    COrvError err = WriteSNSection(system.code, system.description);
    if (err.GetCode() == 0)
        err = WriteSPSection();
    if (err.GetCode() == 0)
        err = WriteSTSection();
    if (err.GetCode() != 0)
        return ORV_ERR(err);
    return COrvError();
}
