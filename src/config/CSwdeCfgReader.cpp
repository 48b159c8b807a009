// The section loop of the configuration reader, the flush of the pending object, and the work after the
// last section: sorting the object conversions and merging the attribute tables into them.
#include "config/CSwdeCfgReader.h"

#include "common/SwdeText.h"
#include "config/COrvIniFileBuff.h"
#include "swde20/SwdeKeywords.h"
#include "swde20/SwdeMessages.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <unordered_map>
#include <utility>

namespace swde20 {

CSwdeCfgReader::CSwdeCfgReader(CFileSWDE20IniRead& config, COrvIniFileBuff& buffer,
                               const COrvString& lastCopyPath)
    : cfg(config), ini(buffer), configPath(lastCopyPath) {}

CSwdeCfgReader::KeyReader CSwdeCfgReader::FindKeyReader(const COrvString& sectionName) const {
    static const struct {
        const char* name;
        KeyReader reader;
    } kSections[] = {
        {"SN SECTION", &CSwdeCfgReader::ReadSnKey},   {"COORDINATE SYSTEM", &CSwdeCfgReader::ReadCoordKey},
        {"DICTIONARY", &CSwdeCfgReader::ReadDictKey}, {"GROUP", &CSwdeCfgReader::ReadGroupKey},
        {"OBJECT", &CSwdeCfgReader::ReadObjectKey},
    };
    for (const auto& section : kSections) {
        if (sectionName.CompareNoCase(section.name) == 0)
            return section.reader;
    }
    return nullptr;
}

COrvError CSwdeCfgReader::ReadSections() {
    // Objects of an earlier read have no recorded origin.
    objectPos.assign(static_cast<size_t>(cfg.objects.GetSize()), SourcePos());
    pending = CSwgCodeConv();
    objectFlag = false;
    while (ini.StepIniBuffSections()) {
        KeyReader reader = FindKeyReader(ini.GetSectionName());
        if (!reader)
            continue;
        COrvError err = ReadSection(reader);
        if (err.GetCode() != 0)
            return ORV_ERR(err);
    }
    return ORV_ERR(Finish());
}

COrvError CSwdeCfgReader::ReadSection(KeyReader reader) {
    curGroup = -1;
    curDict = -1;
    while (ini.StepIniBuffKeyVal()) {
        COrvError err = (this->*reader)();
        if (err.GetCode() != 0)
            return ORV_ERR(err);
    }
    return ORV_ERR(FlushPending());
}

// Attributes and relations of a section without a "C" key stay pending and go with the next object.
COrvError CSwdeCfgReader::FlushPending() {
    if (!objectFlag)
        return COrvError();
    if (SwdeField(pending.appType).empty()) {
        COrvString message = SwdeFormatMsg(kMsgEmptyAppType, {Line()});
        // The message counts the lines of the section; the detail points at the definition to fix.
        COrvString where = Where(pendingPos);
        return ORV_ERR(COrvError(message, where.c_str(), kErrGeneral, false));
    }
    cfg.objects.Add(std::move(pending));
    objectPos.push_back(pendingPos);
    pending = CSwgCodeConv();
    objectFlag = false;
    return COrvError();
}

COrvError CSwdeCfgReader::Finish() {
    SortObjects();
    COrvError err = MergeGroups();
    if (err.GetCode() == 0)
        err = CheckBaseTypes();
    if (err.GetCode() != 0)
        return ORV_ERR(err);
    cfg.groups.RemoveAll();
    return COrvError();
}

// Sorted through a permutation so that each object keeps its recorded origin.
void CSwdeCfgReader::SortObjects() {
    std::vector<CSwgCodeConv>& objects = cfg.objects.Vector();
    std::vector<size_t> order(objects.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::vector<std::string> appTypes, hostCodes;
    for (const CSwgCodeConv& object : objects) {
        appTypes.emplace_back(SwdeField(object.appType));
        hostCodes.emplace_back(SwdeField(object.hostCode));
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        int byType = SwdeCollate(appTypes[a].c_str(), appTypes[b].c_str(), sizeof(CSwgCodeConv::appType));
        if (byType != 0)
            return byType < 0;
        return SwdeCollate(hostCodes[a].c_str(), hostCodes[b].c_str(), sizeof(CSwgCodeConv::hostCode)) < 0;
    });
    std::vector<CSwgCodeConv> sorted;
    std::vector<SourcePos> sortedPos;
    sorted.reserve(objects.size());
    for (size_t index : order) {
        sorted.push_back(std::move(objects[index]));
        sortedPos.push_back(std::move(objectPos[index]));
    }
    objects = std::move(sorted);
    objectPos = std::move(sortedPos);
}

COrvError CSwdeCfgReader::MergeGroups() {
    for (int i = 0; i < cfg.objects.GetSize(); ++i) {
        CSwgCodeConv& object = cfg.objects[i];
        if (object.tableNo < 0)
            continue;
        const CSwgCodeConv* group = nullptr;
        for (const CSwgCodeConv& candidate : cfg.groups) {
            if (candidate.tableNo == object.tableNo) {
                group = &candidate;
                break;
            }
        }
        if (group) {
            MergeGroup(object, *group);
            continue;
        }
        // The file named is the one that defines the object, so the person fixing it knows where to look.
        const SourcePos& pos = objectPos[static_cast<size_t>(i)];
        COrvString file = pos.file.IsEmpty() ? configPath : pos.file;
        std::string hostCode(SwdeField(object.hostCode));
        COrvString message = SwdeFormatMsg(kMsgNoGroupTable, {file, object.tableNo, hostCode.c_str()});
        COrvString where = pos.file.IsEmpty() ? COrvString() : Where(pos);
        return ORV_ERR(COrvError(message, where.IsEmpty() ? nullptr : where.c_str(), kErrGeneral, false));
    }
    return COrvError();
}

// The SP and ST sections name object types ignoring case, so each type has one base type: records of
// "G5DZE" as RO and of "g5dze" as RD (or one type under two host codes with two bases) would make a file
// whose ST contradicts its records. A conversion without a base type writes no record and is left out.
COrvError CSwdeCfgReader::CheckBaseTypes() const {
    std::unordered_map<std::string, size_t> firstOfType;
    for (size_t i = 0; i < cfg.objects.Vector().size(); ++i) {
        const CSwgCodeConv& object = cfg.objects.Vector()[i];
        if (object.baseType < kBaseRD || object.baseType > kBaseRO)
            continue;
        auto known = firstOfType.emplace(SwdeUpperKey(SwdeField(object.appType)), i);
        const CSwgCodeConv& first = cfg.objects.Vector()[known.first->second];
        if (known.second || first.baseType == object.baseType)
            continue;
        const std::string firstType(SwdeField(first.appType)), type(SwdeField(object.appType));
        COrvString message =
            SwdeFormatMsg(kMsgBaseTypeConflict,
                          {firstType.c_str(), WhereObject(known.first->second), type.c_str(), WhereObject(i),
                           SwdeTokenWord(kBaseTypeTokens, kBaseTypeCount, first.baseType),
                           SwdeTokenWord(kBaseTypeTokens, kBaseTypeCount, object.baseType)});
        COrvString where = WhereObject(i);
        return ORV_ERR(COrvError(message, where.c_str(), kErrGeneral, false));
    }
    return COrvError();
}

// The file and line of an object's "C" key; an object of an earlier read is known by the last copy's path.
COrvString CSwdeCfgReader::WhereObject(size_t index) const {
    const SourcePos& pos = objectPos[index];
    return pos.file.IsEmpty() ? configPath : Where(pos);
}

// An attribute the object already holds, under any case of its name, keeps the object's position.
void CSwdeCfgReader::MergeGroup(CSwgCodeConv& object, const CSwgCodeConv& group) {
    for (const CSwgAttrConv& attr : group.attrs) {
        bool held = std::any_of(object.attrs.begin(), object.attrs.end(), [&](const CSwgAttrConv& own) {
            return own.name.CompareNoCase(attr.name) == 0;
        });
        if (!held)
            object.attrs.Add(attr);
    }
}

COrvError CSwdeCfgReader::KeyError(const COrvString& message) const {
    COrvString where = Where(CurrentPos());
    return COrvError(message, where.c_str(), kErrGeneral, false);
}

COrvString CSwdeCfgReader::Where(const SourcePos& pos) {
    return pos.file + ":" + std::to_string(pos.line).c_str();
}

CSwdeCfgReader::SourcePos CSwdeCfgReader::CurrentPos() const {
    SourcePos pos;
    pos.file = ini.GetFileName();
    pos.line = ini.GetLineNo();
    return pos;
}

int CSwdeCfgReader::Line() const {
    return ini.GetLineNo();
}

} // namespace swde20
