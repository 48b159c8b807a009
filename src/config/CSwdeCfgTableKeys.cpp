// The keys of the [DICTIONARY], [COORDINATE SYSTEM] and [SN SECTION] sections: dictionaries with their
// entries, coordinate-system descriptions and configured SN items.
#include "config/COrvIniFileBuff.h"
#include "config/CSwdeCfgReader.h"
#include "config/CSwdeValueFields.h"
#include "swde20/SwdeMessages.h"

#include <utility>

namespace swde20 {

namespace {

// The code an entry carries when its field is present but empty.
constexpr int32_t kNoCode = 32767;

int32_t ReadCode(const COrvString& field) {
    return field.IsEmpty() ? kNoCode : SwdeLeadingInt(field);
}

void StoreText(COrvString& member, const COrvString& field) {
    if (!field.IsEmpty())
        member = field;
}

} // namespace

// "V" keys before the section's first "NUMBER" key have no dictionary to join and are passed over.
COrvError CSwdeCfgReader::ReadDictKey() {
    const COrvString& key = ini.GetKey();
    if (key.CompareNoCase("NUMBER") == 0)
        return ORV_ERR(ReadDictNumber());
    if (key.CompareNoCase("V") == 0 && curDict >= 0) {
        CDictField entry;
        ReadDictEntry(entry);
        cfg.dicts[curDict].fields.Add(std::move(entry));
    }
    return COrvError();
}

// "NUMBER=" with no value at all is refused like an empty first field: a dictionary needs its number.
COrvError CSwdeCfgReader::ReadDictNumber() {
    CSwdeValueFields fields(ini.GetValue(), cfg.separator);
    COrvString field;
    if (!fields.Next(field) || field.IsEmpty())
        return ORV_ERR(KeyError(SwdeFormatMsg(kMsgNoValueAfterEq, {Line()})));
    CDict dict;
    dict.number = SwdeLeadingInt(field);
    if (fields.Skip(2) && fields.Next(field) && !field.IsEmpty() && !SwdeScanInt(field, dict.method)) {
        COrvString caption(MsgNo{kMsgCaptionMethodNo});
        return ORV_ERR(KeyError(SwdeFormatMsg(kMsgFieldConversion, {caption, Line()})));
    }
    curDict = cfg.dicts.Add(std::move(dict));
    return COrvError();
}

// Texts are read with the quoting tokenizer, so a quoted value may hold the separator.
void CSwdeCfgReader::ReadDictEntry(CDictField& entry) {
    CSwdeValueFields fields(ini.GetValue(), cfg.separator);
    COrvString field;
    if (!fields.Skip(1) || !fields.NextQuoted(field))
        return;
    StoreText(entry.swdeValue, field);
    const std::pair<int32_t*, COrvString*> rest[] = {
        {&entry.code1, &entry.hostValue1}, {&entry.code2, &entry.hostValue2}, {&entry.code3, &entry.extra}};
    for (const auto& [code, text] : rest) {
        if (!fields.Next(field))
            return;
        *code = ReadCode(field);
        if (!fields.NextQuoted(field))
            return;
        StoreText(*text, field);
    }
}

COrvError CSwdeCfgReader::ReadCoordKey() {
    if (ini.GetKey().CompareNoCase("V") != 0)
        return COrvError();
    CCoorSyst system;
    CSwdeValueFields fields(ini.GetValue(), cfg.separator);
    COrvString field;
    COrvString* members[] = {&system.code, &system.description, &system.name};
    for (COrvString* member : members) {
        if (!fields.Next(field))
            break;
        StoreText(*member, field);
    }
    cfg.coordSyst.Add(std::move(system));
    return COrvError();
}

// Every key starting with "VALUE" is an item: VALUE, VALUE1, Value2, VALUES.
COrvError CSwdeCfgReader::ReadSnKey() {
    if (ini.GetKey().Left(5).CompareNoCase("VALUE") != 0)
        return COrvError();
    CSwdeItemVal item;
    CSwdeValueFields fields(ini.GetValue(), cfg.separator);
    COrvString field;
    if (fields.Next(field)) {
        StoreText(item.name, field);
        if (fields.Next(field))
            StoreText(item.value, field);
    }
    cfg.snConf.Add(std::move(item));
    return COrvError();
}

} // namespace swde20
