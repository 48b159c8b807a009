// A host program built against an installed swde20: it writes a configuration into the directory it is
// given and exports one point object at a fixed time; the test compares the SWDE file with the expected
// one. On Windows it includes <windows.h> first, as hosts there do, whose macros GetMessage and
// GetTempPath must not break the link.
#if defined(_WIN32)
#include <windows.h>
#endif

#include <swde20/CFileSWDE20.h>

#include <cstdio>
#include <fstream>
#include <string>

using namespace swde20;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: host DIR/\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::ofstream(dir + "swde.ini") << "[COORDINATE SYSTEM]\nV=2000/18,strefa 6,2000\n"
                                    << "[OBJECT]\nC=PKT,Punkt,G5PZG,,RP,1\nA=G5NRP,ZN\n";
    std::ofstream(dir + "id.ini") << "[IDENTIFICATION_NUMBER]\nNUMBER=1,P.1\n";

    COrvArray<CSwdeSNItemVal> snItems;
    int hostNumber = 0, exported = 0;
    // The operator "Zdzisław Ślązak" in Windows-1250, whose Ś and ą the file has in ISO-8859-2.
    CFileSWDE20 exporter((dir + "out.swd").c_str(), (dir + "out.log").c_str(), snItems, hostNumber, exported,
                         dir.c_str(), "2000", "1412", "Zdzis\xb3" "aw \x8cl\xb9zak", "swde20", "");
    exporter.SetIniFName("swde.ini");
    exporter.Clock().SetFixed(SwdeDateTime(2015, 3, 7, 9, 5, 3));
    CSwdeObject object;
    std::snprintf(object.appCode, sizeof object.appCode, "G5PZG");
    std::snprintf(object.ident, sizeof object.ident, "P.1");
    object.vertices.SetSize(1);
    object.vertices[0].pos.x = 5712345.67;
    object.vertices[0].pos.y = 6543210.12;
    COrvError err = exporter.ReadCfg(dir.c_str(), "", "id.ini");
    if (err.GetCode() == 0)
        err = exporter.FileExpOpen();
    if (err.GetCode() == 0 && exporter.GetTempPath().IsEmpty())
        err = COrvError("no temporary file", nullptr, 1, false);
    if (err.GetCode() == 0)
        err = exporter.Export(object);
    if (err.GetCode() == 0)
        err = exporter.FileExpClose(true);
    if (err.GetCode() != 0) {
        std::fprintf(stderr, "host: the export failed: %s\n", err.GetMessage().c_str());
        return 1;
    }
    if (exported != 1) {
        std::fprintf(stderr, "host: %d objects exported, not 1\n", exported);
        return 1;
    }
    return 0;
}
