// Line geometry of RL records, and the point line shared with area geometry: every point is written by
// its coordinates, a line as one "GL;" ... "GX;" group of straight segments.
#include "export/CFileSWDE20.h"

#include "geometry/SwdeGeometryText.h"

COrvError CFileSWDE20::PrepareLineGeometry(COrvArray<CSwdeVertex>& vertices,
                                           COrvArray<CSwdeOutVertex>& prepared) {
    prepared.Reserve(prepared.GetSize() + vertices.GetSize());
    // Arc and contour marks mean nothing on a line: every segment is straight.
    for (int i = 0; i < vertices.GetSize(); ++i)
        prepared.Add(CSwdeOutVertex(vertices[i], kSegStraight, 0, i == 0 ? kOutBeginsOuter : 0));
    return COrvError();
}

COrvError CFileSWDE20::WritePntRefLine(const CSwdeOutVertex& vertex) {
    char line[kSwdeGeomLineBuf];
    const size_t length = SwdeFormatPointLine(vertex, line);
    return ORV_ERR(WriteRecordLine(std::string_view(line, length)));
}

COrvError CFileSWDE20::WriteLineGeometry(COrvArray<CSwdeOutVertex>& prepared) {
    const int n = prepared.GetSize();
    char arc[kSwdeGeomLineBuf];
    for (int i = 0; i < n; ++i) {
        const CSwdeOutVertex& vertex = prepared[i];
        COrvError err;
        if (vertex.flags & kOutBeginsOuter)
            err = WriteRecordLine("  GL;\n");
        if (err.GetCode() == 0)
            err = WritePntRef(vertex);
        if (err.GetCode() == 0 && vertex.segType != kSegStraight) {
            const size_t length = SwdeFormatArcLine(vertex, arc);
            if (length > 0)
                err = WriteRecordLine(std::string_view(arc, length));
        }
        if (err.GetCode() == 0 && (i == n - 1 || (prepared[i + 1].flags & kOutBeginsOuter)))
            err = WriteRecordLine("  GX;\n");
        if (err.GetCode() != 0)
            return ORV_ERR(err);
    }
    return COrvError();
}
