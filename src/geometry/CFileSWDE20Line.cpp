// Line geometry of RL records, and the point line shared with area geometry: every point is written by
// its coordinates, a line as one "GL;" ... "GX;" group of straight segments.
#include "export/CFileSWDE20.h"

#include "geometry/SwdeGeometryText.h"

COrvError CFileSWDE20::PrepareLineGeometry(COrvArray<CSwdeVertex>& vertices,
                                           COrvArray<CSwdeOutVertex>& prepared) {
    prepared.Reserve(prepared.GetSize() + vertices.GetSize());
    // Arc and contour marks mean nothing on a line: every segment is straight.
    for (int i = 0; i < vertices.GetSize(); ++i)
        prepared.Vector().emplace_back(vertices[i], kSegStraight, 0.0, i == 0 ? kOutBeginsOuter : 0u);
    return COrvError();
}

COrvError CFileSWDE20::WritePntRefLine(const CSwdeOutVertex& vertex) {
    char line[kSwdeGeomLineBuf];
    const size_t length = SwdeFormatPointLine(vertex, line);
    return ORV_ERR(WriteRecordLine(std::string_view(line, length)));
}

COrvError CFileSWDE20::WriteLineGeometry(COrvArray<CSwdeOutVertex>& prepared) {
    const int n = prepared.GetSize();
    const CSwdeOutVertex* const vertices = prepared.GetData(); // read once: the lines' bytes may alias it
    // Fresh results per line, as the area writer keeps them (see there).
    for (int i = 0; i < n; ++i) {
        const CSwdeOutVertex& vertex = vertices[i];
        if (vertex.flags & kOutBeginsOuter) {
            COrvError err = WriteRecordLine("  GL;\n");
            if (err.GetCode() != 0)
                return ORV_ERR(err);
        }
        if (COrvError err = WriteVertexLines(vertex, true); err.GetCode() != 0)
            return ORV_ERR(err);
        if (i == n - 1 || (vertices[i + 1].flags & kOutBeginsOuter)) {
            COrvError err = WriteRecordLine("  GX;\n");
            if (err.GetCode() != 0)
                return ORV_ERR(err);
        }
    }
    return COrvError();
}

// The arc line of an arc vertex ("OAM" or "OAD" with its radius); nothing for a straight one.
COrvError CFileSWDE20::WriteArcLine(const CSwdeOutVertex& vertex) {
    char arc[kSwdeGeomLineBuf];
    const size_t length = SwdeFormatArcLine(vertex, arc);
    return length > 0 ? WriteRecordLine(std::string_view(arc, length)) : COrvError();
}
