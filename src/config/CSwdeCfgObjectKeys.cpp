// The keys of the [OBJECT] and [GROUP] sections: object definitions, attributes and relations.
// A value that ends early ends its key silently; the fields before stay, the rest keep their defaults.
#include "common/SwdeText.h"
#include "config/COrvIniFileBuff.h"
#include "config/CSwdeCfgReader.h"
#include "config/CSwdeValueFields.h"
#include "swde20/SwdeKeywords.h"
#include "swde20/SwdeMessages.h"

namespace swde20 {

namespace {

// Reads the one key the INI buffer stands on, so the caller steps the buffer between calls. Object
// keys build up `pending`, while group keys go straight into cfg.groups, with curGroup naming the
// group that takes the next attributes. The value's fields are taken in a fixed order, and
// ReadAttr serves both kinds of section. Attributes and relations are read into a local object
// first and added only when no error came back, so a key that fails leaves no half-read entry in
// the lists.
bool IsKey(const COrvString& key, const char* word) {
    return key.CompareNoCase(word) == 0;
}

// Two separate ranges are accepted; a number that falls in neither is refused.
bool IsMethodInRange(int32_t method) {
    return (method >= kFirstDictMethod && method <= kLastConfigDictMethod) ||
           (method >= kFirstCreationMethod && method <= kLastCreationMethod);
}

} // namespace

COrvError CSwdeCfgReader::ReadObjectKey() {
    const COrvString& key = ini.GetKey();
    if (IsKey(key, "C"))
        return ORV_ERR(ReadObjectDef());
    if (IsKey(key, "A")) {
        CSwgAttrConv attr;
        COrvError err = ReadAttr(attr);
        // A value that merely ends early gives no error, so its attribute is still added with the
        // fields it had.
        if (err.GetCode() == 0)
            pending.attrs.Add(std::move(attr));
        return ORV_ERR(err);
    }
    if (IsKey(key, "R")) {
        CSwgRelConv rel;
        COrvError err = ReadRel(rel);
        if (err.GetCode() == 0)
            pending.rels.Add(std::move(rel));
        return ORV_ERR(err);
    }
    // Other keys are passed over without an error.
    return COrvError();
}

// A second "C" key overwrites, field by field, what the first one set.
COrvError CSwdeCfgReader::ReadObjectDef() {
    // The flag and the position are set before the value is parsed, so they hold even when the
    // value is short or an error is returned.
    objectFlag = true;
    pendingPos = CurrentPos();
    CSwdeValueFields fields(ini.GetValue(), cfg.separator);
    COrvString field;
    if (!fields.Next(field))
        return COrvError();
    // The record's fields have a fixed width: longer text is cut to the width less one byte,
    // without an error.
    SwdeCopyField(pending.hostCode, field.view());
    if (!fields.Next(field))
        return COrvError();
    SwdeCopyField(pending.name, field.view());
    if (!fields.Next(field))
        return COrvError();
    SwdeCopyField(pending.appType, field.view());
    if (!fields.Next(field))
        return COrvError();
    // An empty table number is allowed and stored as -1; only a field with text in it can fail the
    // conversion.
    if (field.IsEmpty()) {
        pending.tableNo = -1;
    } else if (!SwdeScanInt(field, pending.tableNo)) {
        COrvString caption(MsgNo{kMsgCaptionTableNo});
        return ORV_ERR(KeyError(SwdeFormatMsg(kMsgFieldConversion, {caption, Line()})));
    }
    // The same field reader is passed on, so the tail continues at the fifth field.
    return ORV_ERR(ReadObjectDefTail(fields));
}

// Fields 5 to 12 of an object definition: base type, membership, two unused fields and four texts.
COrvError CSwdeCfgReader::ReadObjectDefTail(CSwdeValueFields& fields) {
    COrvString field;
    if (!fields.Next(field))
        return COrvError();
    int16_t base = COrvToken::FindStr(kBaseTypeTokens, kBaseTypeCount, field);
    // Index 0 of the table is refused along with negative results, so its first entry can never be
    // chosen by a configuration.
    if (base <= 0)
        return ORV_ERR(KeyError(SwdeFormatMsg(kMsgUnknownBaseType, {field, Line()})));
    pending.baseType = kBaseTypeTokens[base].value;
    if (!fields.Next(field))
        return COrvError();
    // Unlike the table number, an empty membership has no case of its own and goes to SwdeScanInt
    // as it is.
    if (!SwdeScanInt(field, pending.membership)) {
        COrvString caption(MsgNo{kMsgCaptionMembership});
        return ORV_ERR(KeyError(SwdeFormatMsg(kMsgFieldConversion, {caption, Line()})));
    }
    // Fields 7 and 8 are passed over so that the four texts come from fields 9 to 12.
    if (!fields.Skip(2))
        return COrvError();
    fields.NextInto({&pending.param1, &pending.param2, &pending.param3, &pending.param4});
    return COrvError();
}

COrvError CSwdeCfgReader::ReadAttr(CSwgAttrConv& attr) {
    CSwdeValueFields fields(ini.GetValue(), cfg.separator);
    COrvString field;
    if (!fields.Next(field))
        return COrvError();
    attr.name = field;
    if (!fields.Next(field))
        return COrvError();
    int16_t type = COrvToken::FindStr(kAttrTypeTokens, kAttrTypeCount, field);
    // As with the base type, index 0 is refused here.
    if (type <= 0)
        return ORV_ERR(KeyError(SwdeFormatMsg(kMsgUnknownAttrType, {field, Line()})));
    attr.type = kAttrTypeTokens[type].value;
    if (!fields.Next(field))
        return COrvError();
    COrvError err = ReadAttrMethod(field, attr);
    if (err.GetCode() != 0)
        return ORV_ERR(err);
    // The method was the third field, so the parameters start at the fourth.
    fields.NextInto({&attr.param1, &attr.param2, &attr.param3, &attr.param4, &attr.param5});
    return COrvError();
}

COrvError CSwdeCfgReader::ReadAttrMethod(const COrvString& field, CSwgAttrConv& attr) {
    // An empty method means 0 and returns before the range check, which applies only to numbers
    // written out.
    if (field.IsEmpty()) {
        attr.method = 0;
        return COrvError();
    }
    COrvString caption(MsgNo{kMsgCaptionCreationMethod});
    if (!SwdeScanInt(field, attr.method))
        return ORV_ERR(KeyError(SwdeFormatMsg(kMsgFieldConversion, {caption, Line()})));
    if (!IsMethodInRange(attr.method))
        return ORV_ERR(KeyError(SwdeFormatMsg(kMsgFieldOutOfRange, {caption, Line()})));
    return COrvError();
}

COrvError CSwdeCfgReader::ReadRel(CSwgRelConv& rel) {
    CSwdeValueFields fields(ini.GetValue(), cfg.separator);
    COrvString field;
    if (!fields.Next(field))
        return COrvError();
    rel.name = field;
    if (!fields.Next(field))
        return COrvError();
    int16_t type = COrvToken::FindStr(kRelTypeTokens, kRelTypeCount, field);
    // Index 0 is a valid relation type here, unlike in the base type and attribute type lookups,
    // so only a negative result is an error.
    if (type < 0) {
        COrvString message = SwdeFormatMsg(kMsgUnknownRelType, {field, cfg.iniName, Line()});
        return ORV_ERR(KeyError(message));
    }
    rel.type = kRelTypeTokens[type].value;
    fields.NextInto({&rel.param1, &rel.param2});
    return COrvError();
}

// "A" keys before the section's first "C" key have no table to join and are passed over; so are "R" keys.
COrvError CSwdeCfgReader::ReadGroupKey() {
    const COrvString& key = ini.GetKey();
    if (IsKey(key, "C")) {
        CSwgCodeConv group;
        // The whole value is the number: C=7,x reads 7.
        if (!SwdeScanInt(ini.GetValue(), group.tableNo)) {
            COrvString caption(MsgNo{kMsgCaptionTableNo});
            return ORV_ERR(KeyError(SwdeFormatMsg(kMsgFieldConversion, {caption, Line()})));
        }
        // Each "C" key starts a new group and makes it current: after C=7, A, A, C=8, A the first
        // group has two attributes and the second has one. A "C" key that fails to convert adds
        // nothing and leaves curGroup as it was.
        curGroup = cfg.groups.Add(std::move(group));
        return COrvError();
    }
    if (IsKey(key, "A") && curGroup >= 0) {
        CSwgAttrConv attr;
        COrvError err = ReadAttr(attr);
        if (err.GetCode() == 0)
            cfg.groups[curGroup].attrs.Add(std::move(attr));
        return ORV_ERR(err);
    }
    return COrvError();
}

} // namespace swde20
