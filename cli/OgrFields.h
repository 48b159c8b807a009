// The fields of a GIS layer as the general part, the attributes and the relations of host objects. The
// plan is made once per layer from its field definitions; each feature is then read through it.
//
// Fields named like the code, ident, ident2 and header flag fields (ignoring case, as OGR compares field
// names) fill the general part. A field "L_<code>" holds local references of the relation <code>, one per
// blank-separated identifier; "G_<code>" holds global references, pairs of blank-separated identifiers.
// Every other field is an attribute of its name. A null field is absent.
#pragma once

#include "ExportOptions.h"
#include "export/CSwdeObject.h"

#include <string>
#include <vector>

class OGRFeature;
class OGRFeatureDefn;

/// How the fields of one layer fill host objects.
class COgrFieldMap {
public:
    /// Plans the fields of `defn`, leaving out the ignored ones; the layer's name (UTF-8) gives the
    /// object code of its features when the layer has no code field.
    COgrFieldMap(const OGRFeatureDefn& defn, const std::string& layerName, const GisOptions& options);

    /// Fills the general part, the attributes and the relations of `object` (already reset) from
    /// `feature`. On failure returns false and describes the problem, naming the field.
    bool Fill(const OGRFeature& feature, CSwdeObject& object, std::string& problem) const;

private:
    enum class Role { Code, Ident, Ident2, HeaderFlag, LocalRel, GlobalRel, Attr };
    struct Field {
        int index;
        Role role;
        std::string name;        // UTF-8, for messages
        std::string code;        // the attribute's or relation's code, Windows-1250
        std::string codeProblem; // why the name cannot be that code; reported once the field holds a value
    };

    void PlanField(int index, const std::string& name);
    bool FillLayerCode(CSwdeObject& object, std::string& problem) const;
    bool FillField(const OGRFeature& feature, const Field& field, CSwdeObject& object,
                   std::string& problem) const;
    bool FillAttr(const OGRFeature& feature, const Field& field, CSwdeAttr& attr, std::string& problem) const;
    bool FillRels(const OGRFeature& feature, const Field& field, CSwdeObject& object,
                  std::string& problem) const;

    std::vector<Field> fields;
    bool hasCodeField = false;
    std::string layerCode;        // Windows-1250
    std::string layerCodeProblem; // why the layer's name cannot be the code
};
