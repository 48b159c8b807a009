// Computing identifier and land-use attributes of an object from the inputs its configuration names.
#include "swde20/SwdeValueMethods.h"

#include "export/SwdeBuiltRecords.h"

#include "common/SwdeNumFormat.h"
#include "common/SwdeText.h"
#include "swde20/CFileSWDE20.h"
#include "swde20/SwdeConfigRecords.h"
#include "swde20/SwdeKeywords.h"
#include "swde20/SwdeMessages.h"

#include <string>

namespace swde20 {

namespace {

// Message texts of this helper, in UTF-8 like the message table; handed out in Windows-1250.
constexpr const char* kNoInputUtf8 =
    "Brak atrybutu '%s' potrzebnego do utworzenia atrybutu '%s'. Kod obiektu: '%s' !";
constexpr const char* kBadInputUtf8 =
    "Atrybut '%s' potrzebny do utworzenia atrybutu '%s' nie jest tekstem ani liczbą. Kod obiektu: '%s' !";
constexpr const char* kTooLongUtf8 =
    "Utworzona wartość atrybutu '%s' nie mieści się w 255 znakach. Kod obiektu: '%s' !";
constexpr const char* kWhereUtf8 = "Atrybut: '%s', kod obiektu: '%s'";

COrvString Cp1250(const char* utf8) {
    std::string out;
    (void)SwdeUtf8ToCp1250(utf8, out); // our own texts: always convertible
    return COrvString(std::move(out));
}

bool IsIdentifierMethod(int method) {
    const SwdeMethodRule* rule = SwdeMethodOf(method);
    return rule && rule->kind == SwdeMethodKind::Identifier;
}

bool IsLandUseMethod(int method) {
    const SwdeMethodRule* rule = SwdeMethodOf(method);
    return rule && rule->kind == SwdeMethodKind::LandUse;
}

/// The first attribute of `object` named `name` (case-sensitive, as the record writer matches), or null.
CSwdeAttr* FindAttr(CSwdeObject& object, const char* name) {
    for (CSwdeAttr& attr : object.attrs) {
        if (SwdeField(attr.name) == name)
            return &attr;
    }
    return nullptr;
}

/// One resolved parameter: its text, and the attribute code it came from (the computed attribute's own
/// code for a literal or an empty parameter, so that messages always name an attribute).
struct Input {
    COrvString text;
    COrvString attr;
};

/// What the computation is for: the conversion's code and the computed attribute.
struct Target {
    const CSwgCodeConv& conv;
    const CSwgAttrConv& attr;
};

COrvError InputError(const char* pattern, const char* input, const Target& target) {
    COrvString text = SwdeFormat(Cp1250(pattern), {input, target.attr.name, target.conv.appType});
    return COrvError(text, nullptr, kErrGeneral, false);
}

COrvError ResolveInput(CSwdeObject& object, const COrvString& param, const Target& target, Input& input) {
    input.attr = target.attr.name;
    input.text.Empty();
    const std::string& p = param.std();
    if (p.empty())
        return COrvError();
    if (p[0] == '=') {
        bool quoted = p.size() >= 3 && p[1] == '"' && p.back() == '"';
        input.text = quoted ? p.substr(2, p.size() - 3) : p.substr(1);
        return COrvError();
    }
    input.attr = param;
    const CSwdeAttr* attr = FindAttr(object, param);
    if (!attr)
        return ORV_ERR(InputError(kNoInputUtf8, param, target));
    if (attr->valueKind == kValueText)
        input.text = std::string(SwdeField(attr->text));
    else if (attr->valueKind == kValueNumber)
        input.text = SwdeFormatG15OrEmpty(attr->number);
    else
        return ORV_ERR(InputError(kBadInputUtf8, param, target));
    return COrvError();
}

/// The five parameters of the attribute, resolved in order.
COrvError ResolveInputs(CSwdeObject& object, const Target& target, Input (&inputs)[5]) {
    const COrvString* params[5] = {&target.attr.param1, &target.attr.param2, &target.attr.param3,
                                   &target.attr.param4, &target.attr.param5};
    for (int i = 0; i < 5; ++i) {
        COrvError err = ResolveInput(object, *params[i], target, inputs[i]);
        if (err.GetCode() != 0)
            return ORV_ERR(err);
    }
    return COrvError();
}

/// An error of the exporter's services with the attribute and object code added as its detail.
COrvError Located(const COrvError& err, const Target& target) {
    COrvString where = SwdeFormat(Cp1250(kWhereUtf8), {target.attr.name, target.conv.appType});
    COrvString detail = err.GetDetail().IsEmpty() ? where : err.GetDetail() + "\n" + where;
    COrvError located(err.GetMessage(), detail, err.GetCode(), err.IsWarning());
    return located.SetErrFileAndLine(err.GetFile(), err.GetLine());
}

// param1 unit, param2 precinct, param3 number, param4 sheet (104, 105) or alternative unit (116),
// param5 prefix. No method reads both the sheet and the alternative unit, so they share param4.
COrvError BuildIdentifier(CFileSWDE20& exporter, const Target& target, const Input (&in)[5],
                          COrvString& value) {
    const int method = target.attr.method;
    const char* sheet = method == kMethodPointId ? "" : in[3].text.c_str();
    const char* altUnit = method == kMethodPointId ? in[3].text.c_str() : "";
    COrvError err =
        exporter.BuildIDD(method, in[4].text, altUnit, in[0].text, in[1].text, sheet, in[2].text, value);
    return err.GetCode() != 0 ? Located(err, target) : err;
}

// param1 land-use designation, param2 class designation, param3 suffix.
COrvError LandUseValue(CFileSWDE20& exporter, const Target& target, const Input (&in)[5], COrvString& value) {
    COrvError err =
        exporter.GetUtilAttrib(target.conv.appType, target.attr.method, value, in[0].attr, in[0].text, 0,
                               in[1].attr, in[1].text, 0, in[2].attr, in[2].text, 0);
    return err.GetCode() != 0 ? Located(err, target) : err;
}

COrvError StoreValue(CSwdeObject& object, const Target& target, const COrvString& value) {
    if (value.size() >= sizeof(CSwdeAttr::text)) {
        COrvString text = SwdeFormat(Cp1250(kTooLongUtf8), {target.attr.name, target.conv.appType});
        return ORV_ERR(COrvError(text, nullptr, kErrGeneral, false));
    }
    CSwdeAttr* attr = FindAttr(object, target.attr.name);
    if (!attr) {
        attr = &object.attrs[object.attrs.Add(CSwdeAttr())];
        SwdeCopyField(attr->name, target.attr.name.view());
    }
    attr->valueKind = kValueText;
    SwdeCopyField(attr->text, value.view());
    return COrvError();
}

COrvError ApplyOne(CFileSWDE20& exporter, const Target& target, CSwdeObject& object) {
    Input inputs[5];
    COrvError err = ResolveInputs(object, target, inputs);
    if (err.GetCode() != 0)
        return ORV_ERR(err);
    if (IsIdentifierMethod(target.attr.method)) {
        COrvString value;
        err = BuildIdentifier(exporter, target, inputs, value);
        return err.GetCode() != 0 ? ORV_ERR(err) : StoreValue(object, target, value);
    }
    // The checking methods select none of the three values: the synthesis runs, the attribute stays.
    COrvString value;
    err = LandUseValue(exporter, target, inputs, value);
    if (err.GetCode() != 0)
        return ORV_ERR(err);
    return SwdeMethodOf(target.attr.method)->checksOnly ? COrvError() : StoreValue(object, target, value);
}

} // namespace

bool SwdeIsValueMethod(int method) {
    return IsIdentifierMethod(method) || IsLandUseMethod(method);
}

namespace {

COrvError ApplyMethods(CFileSWDE20& exporter, const CSwgCodeConv& codeConv, CSwdeObject& object,
                       bool (*applies)(int method)) {
    for (const CSwgAttrConv& attr : codeConv.attrs) {
        if (!applies(attr.method))
            continue;
        COrvError err = ApplyOne(exporter, Target{codeConv, attr}, object);
        if (err.GetCode() != 0)
            return ORV_ERR(err).SetCategory(SwdeErrorCategory::Object);
    }
    return COrvError();
}

} // namespace

COrvError SwdeApplyValueMethods(CFileSWDE20& exporter, const CSwgCodeConv& codeConv, CSwdeObject& object) {
    exporter.SetIsUtilReady(false); // the stored land-use values belong to the previous object
    return ApplyMethods(exporter, codeConv, object, SwdeIsValueMethod);
}

// The identifier builder of the known methods reads no state of the exporter and reports nothing.
COrvError SwdeApplyIdentifierMethods(CFileSWDE20& exporter, const CSwgCodeConv& codeConv,
                                     CSwdeObject& object) {
    return ApplyMethods(exporter, codeConv, object, IsIdentifierMethod);
}

} // namespace swde20
