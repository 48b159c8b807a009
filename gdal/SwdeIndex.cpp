// The first pass: the reader's items in the order of the file. Names are looked up by their spelling
// first and folded only when that fails, as a type's records spell their codes alike.
#include "SwdeIndex.h"

#include "SwdeLineSyntax.h"

#include <utility>

namespace {

// Tries the cheapest lookup first: the plan at `hint`, then the exact spelling, then the folded
// name, and gives -1 when all three fail. With plans A, B, C, a record that leaves out B asks for
// C at hint 1; B stands there, so the search goes on to `byName` and returns 2. The hint may lie
// past the end, so its range is tested before it is used.
template <typename Plan>
int FindNamed(const std::vector<Plan>& plans, const SwdeTypePlan::Names& names, std::string_view name,
              size_t hint) {
    if (hint < plans.size() && plans[hint].name == name)
        return static_cast<int>(hint);
    auto found = names.byName.find(std::string(name));
    if (found != names.byName.end())
        return found->second;
    found = names.byKey.find(SwdeFoldCase(name));
    return found != names.byKey.end() ? found->second : -1;
}

// The position is taken before the push, so it is the index the new plan gets. Both maps hold
// indices, so plans must not be removed or reordered once added. `emplace` keeps an existing
// entry, and the maps are filled before `plan` is moved from.
template <typename Plan> int AddNamed(std::vector<Plan>& plans, SwdeTypePlan::Names& names, Plan plan) {
    const int at = static_cast<int>(plans.size());
    names.byName.emplace(plan.name, at);
    names.byKey.emplace(plan.key, at);
    plans.push_back(std::move(plan));
    return at;
}

std::string Shown(std::string_view iso) {
    return SwdeDisplayText(iso);
}

} // namespace

int SwdeTypePlan::FindAttr(std::string_view code, size_t hint) const {
    return FindNamed(attrs, attrNames, code, hint);
}

int SwdeTypePlan::FindRel(std::string_view code, size_t hint) const {
    return FindNamed(rels, relNames, code, hint);
}

// Drives the pass: each item goes to the method for its kind until the reader reports its end.
// Nothing is cleared first, so an index is meant for one Build. After a failed read the types
// gathered so far are still finished and stay available, though the result is false.
bool CSwdeIndex::Build(CSwdeLineSource source, const NoteSink& notes) {
    sink = notes;
    CSwdeReader reader(std::move(source), [this](const SwdeReadProblem& problem) {
        if (sink)
            sink({problem.code, problem.line,
                  SwdeFormatMessage(SwdeReadCodeInfo(problem.code).text, problem.args)});
    });
    for (;;) {
        CSwdeReader::Item item = reader.Next();
        if (item == CSwdeReader::Item::End)
            break;
        switch (item) {
        case CSwdeReader::Item::SnItem:
            snItems.push_back(reader.SnItem());
            break;
        case CSwdeReader::Item::Decl:
            Declare(reader.Decl());
            break;
        case CSwdeReader::Item::TypeDef:
            DefineType(reader.TypeDef());
            break;
        default:
            AddRecord(reader.Record());
            break;
        }
    }
    // Taken only after the loop, when the reader has gone through its whole input.
    hasChecksum = reader.HasChecksum();
    stated = reader.StatedChecksum();
    computed = reader.ComputedChecksum();
    Finish();
    return !reader.ReadFailed();
}

void CSwdeIndex::Tell(size_t line, std::string text) {
    if (sink)
        sink({SwdeReadCode::Count, line, std::move(text)});
}

// Only attributes have a type to remember. Of several declarations of one name, ignoring case, the
// first holds, as `emplace` does not overwrite.
void CSwdeIndex::Declare(const SwdeDecl& decl) {
    if (!decl.relation)
        attrTypes.emplace(SwdeFoldCase(decl.name), decl.type);
}

void CSwdeIndex::DefineType(const SwdeTypeDef& def) {
    if (def.base < 0)
        return; // the reader has reported the line; its records give the type its base
    if (typeByKey.count(SwdeFoldCase(def.name))) {
        Tell(def.line,
             "object type " + Shown(def.name) + " is defined again in ST; the first definition holds");
        return;
    }
    // The reference stays valid through both loops because AddAttr and AddRel never add to
    // `types`; a call to AddType here would invalidate it.
    SwdeTypePlan& type =
        types[static_cast<size_t>(AddType(def.name, static_cast<SwdeBase>(def.base), true, 0))];
    // A name listed twice is harmless: AddAttr finds the first entry and returns its position,
    // which is not needed here.
    for (const SwdeNamedLine& attr : def.attrs)
        (void)AddAttr(type, attr.name, attr.line, true);
    for (const SwdeNamedLine& rel : def.rels)
        (void)AddRel(type, rel.name, rel.line, true);
}

// Callers first make sure that the folded name is not in `typeByKey`; otherwise the map would keep
// the older index and the new type could not be found. The result is an index, not a reference,
// because the next push may move the whole vector.
int CSwdeIndex::AddType(std::string_view name, SwdeBase base, bool declared, size_t line) {
    SwdeTypePlan type;
    type.name.assign(name);
    type.key = SwdeFoldCase(name);
    type.base = base;
    type.declared = declared;
    types.push_back(std::move(type));
    const int index = static_cast<int>(types.size() - 1);
    // `type` has been moved from by now, so the key is read from the stored element.
    typeByKey.emplace(types.back().key, index);
    if (!declared)
        Tell(line,
             "object type " + Shown(name) + " is not defined in ST; its records make a layer all the same");
    return index;
}

// The type found last is tried first, by exact spelling, which saves folding and hashing within a
// run of records. A record that spells the type in another case takes the slower way and reaches
// the same index. The method is const but still writes `lastType`, so calls on one index from
// several threads need a lock.
int CSwdeIndex::TypeOf(const SwdeRecord& record) const {
    if (lastType >= 0 && types[static_cast<size_t>(lastType)].name == record.type)
        return lastType;
    if (!swdesyntax::IsCode(record.type))
        return -1;
    auto found = typeByKey.find(SwdeFoldCase(record.type));
    if (found == typeByKey.end())
        return -1;
    lastType = found->second;
    return lastType;
}

void CSwdeIndex::AddRecord(const SwdeRecord& record) {
    int index = TypeOf(record);
    // A negative index has two causes: a name that is no code, whose record is dropped, and a
    // valid code not met before, which becomes an undeclared type with this record's base.
    if (index < 0) {
        if (!swdesyntax::IsCode(record.type))
            return Tell(record.line, "record without an object type left out");
        index = AddType(record.type, record.base, false, record.line);
        lastType = index;
    }
    // Taken only now, as AddType above may have moved the elements of `types`.
    SwdeTypePlan& type = types[static_cast<size_t>(index)];
    // Tested before the record is added, so only the first record of a type can raise this note. A
    // type just made from its record has the same base and raises none. The type keeps its own
    // base either way.
    if (record.base != type.base && type.records.empty())
        Tell(record.line, "a " + std::string(SwdeBaseName(record.base)) + " record of object type " +
                              Shown(type.name) + ", defined as " + SwdeBaseName(type.base));
    type.records.push_back({record.offset, record.line});
    AddAttrs(type, record);
    AddRels(type, record);
    SwdeSummariseShape(record, type.shape);
}

// Matches the record's lines to the type's attributes, adding those it lacks, and notes the first
// misfit of each and repeats within the record. The line's place in the record serves as the hint.
void CSwdeIndex::AddAttrs(SwdeTypePlan& type, const SwdeRecord& record) {
    seen.assign(type.attrs.size(), 0);
    for (size_t i = 0; i < record.attrs.size(); ++i) {
        const SwdeAttrValue& value = record.attrs[i];
        int at = type.FindAttr(value.name, i);
        if (at < 0) {
            at = AddAttr(type, value.name, value.line, false);
            // The new attribute needs a mark of its own; `resize` keeps the marks already set,
            // where `assign` would lose them.
            seen.resize(type.attrs.size(), 0);
        }
        // The type is full, so this value gets no field and is passed over.
        if (at < 0)
            continue;
        SwdeAttrPlan& attr = type.attrs[static_cast<size_t>(at)];
        // Once a misfit is known, further values are not parsed. `kind` stays as declared until
        // Finish, so every value is tested against the same type.
        if (attr.misfitLine == 0 && !SwdeValueFits(attr.kind, value.value))
            attr.misfitLine = value.line;
        // A feature has one field per attribute: a second line of one attribute takes the first one's place.
        if (seen[static_cast<size_t>(at)])
            Tell(value.line, "attribute " + Shown(value.name) + " is given twice in the record of line " +
                                 std::to_string(record.line) + "; the feature holds the last value");
        seen[static_cast<size_t>(at)] = 1;
    }
}

// Works like AddAttrs, but a relation may occur several times in one record without a note, since
// only the kinds of its lines are gathered.
void CSwdeIndex::AddRels(SwdeTypePlan& type, const SwdeRecord& record) {
    for (size_t i = 0; i < record.rels.size(); ++i) {
        const SwdeRelation& rel = record.rels[i];
        int at = type.FindRel(rel.name, i);
        if (at < 0)
            at = AddRel(type, rel.name, rel.line, false);
        if (at < 0)
            continue;
        SwdeRelPlan& plan = type.rels[static_cast<size_t>(at)];
        (rel.global ? plan.global : plan.local) = true;
    }
}

// Returns the position of the attribute, new or existing, or -1 when the type is full. Looking it
// up first means that a full type still finds the attributes it has.
int CSwdeIndex::AddAttr(SwdeTypePlan& type, std::string_view name, size_t line, bool declared) {
    int existing = type.FindAttr(name, 0);
    if (existing >= 0 || TooMany(type, type.attrs.size(), line))
        return existing;
    SwdeAttrPlan attr;
    attr.name.assign(name);
    attr.key = SwdeFoldCase(name);
    auto known = attrTypes.find(attr.key);
    if (known != attrTypes.end())
        attr.typeWord = known->second;
    attr.kind = SwdeKindOfType(attr.typeWord);
    // At most one of the two notes is given, and a missing SP declaration goes first. It is told
    // for attributes listed in ST too; their type word stays unknown, which makes the field text.
    if (known == attrTypes.end())
        Tell(line, "attribute " + Shown(name) + " is not declared in SP; it is read as text");
    else if (!declared)
        Tell(line, "attribute " + Shown(name) + " is not listed for object type " + Shown(type.name) +
                       " in ST; it is read all the same");
    return AddNamed(type.attrs, type.attrNames, std::move(attr));
}

// Relations have no declared type to look up, so the only finding is one that ST does not list.
int CSwdeIndex::AddRel(SwdeTypePlan& type, std::string_view name, size_t line, bool declared) {
    int existing = type.FindRel(name, 0);
    if (existing >= 0 || TooMany(type, type.rels.size(), line))
        return existing;
    if (!declared)
        Tell(line, "relation " + Shown(name) + " is not listed for object type " + Shown(type.name) +
                       " in ST; it is read all the same");
    SwdeRelPlan rel;
    rel.name.assign(name);
    rel.key = SwdeFoldCase(name);
    return AddNamed(type.rels, type.relNames, std::move(rel));
}

// With 9999 entries one more is let in; at 10000 the answer is true and nothing is added.
// Attributes and relations are counted apart but share one note per type, as `tooManyTold` holds
// the type's key.
bool CSwdeIndex::TooMany(const SwdeTypePlan& type, size_t count, size_t line) {
    if (count < kSwdeMaxFields)
        return false;
    if (count == kSwdeMaxFields && tooManyTold.insert(type.key).second)
        Tell(line, "object type " + Shown(type.name) + " has more than " + std::to_string(kSwdeMaxFields) +
                       " attributes or relations; the further ones are left out");
    return true;
}

// Values that do not fit their declared type are kept as text rather than lost.
void CSwdeIndex::Finish() {
    for (SwdeTypePlan& type : types) {
        for (SwdeAttrPlan& attr : type.attrs) {
            if (attr.misfitLine == 0)
                continue;
            Tell(attr.misfitLine, "a value of attribute " + Shown(attr.name) + " of object type " +
                                      Shown(type.name) + " is not of its type " +
                                      SwdeAttrTypeName(attr.typeWord) + "; the attribute is read as text");
            attr.kind = SwdeFieldKind::Text;
        }
    }
}
