// A host program built against an installed swde20: it writes a configuration into the directory it is
// given, exports one point object and checks that the SWDE file ends with its checksum line.
#include <swde20/CFileSWDE20.h>

#include <cstdio>
#include <fstream>
#include <sstream>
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
    CFileSWDE20 exporter((dir + "out.swd").c_str(), (dir + "out.log").c_str(), snItems, hostNumber, exported,
                         dir.c_str(), "2000", "1412", "host", "swde20", "");
    exporter.SetIniFName("swde.ini");
    CSwdeObject object;
    std::snprintf(object.appCode, sizeof object.appCode, "G5PZG");
    std::snprintf(object.ident, sizeof object.ident, "P.1");
    object.vertices.SetSize(1);
    object.vertices[0].pos.x = 5712345.67;
    object.vertices[0].pos.y = 6543210.12;
    if (exporter.ReadCfg(dir.c_str(), "", "id.ini").GetCode() != 0 || exporter.FileExpOpen().GetCode() != 0 ||
        exporter.Export(object).GetCode() != 0 || exporter.FileExpClose(true).GetCode() != 0) {
        std::fprintf(stderr, "host: the export failed\n");
        return 1;
    }
    std::stringstream text;
    text << std::ifstream(dir + "out.swd").rdbuf();
    if (exported != 1 || text.str().find("SWDEXC,") == std::string::npos) {
        std::fprintf(stderr, "host: the SWDE file is incomplete\n");
        return 1;
    }
    return 0;
}
