// Reading a mapping file with toml++. Every value is checked for its type and every key for its name, so
// a misspelt key or a number where a field's name belongs is an error naming its line, never ignored.
#include "LayerMapping.h"

#include "ConfigNames.h"
#include "ToolText.h"
#include "common/SwdeText.h"
#include "swde20/legacy.h"

#include <toml++/toml.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

// Turns TOML text into a list of layer records and later compares their codes with a
// configuration. Load reads the file's bytes and hands them to Parse, which keeps the path, lets
// toml++ build the tree and has a CMapReader walk it from the root down to single values. Each
// reading step returns false at its first problem, which stops the steps above it, and Parse then
// empties the list, so a caller gets a whole mapping or none. Check works on the parsed layers and
// uses the line numbers stored in them, so it comes after a successful Parse.
constexpr size_t kAppCodeChars = 15; // the object model's appCode field holds 15 characters
constexpr size_t kCodeChars = 32;    // attribute and relation codes

// toml++ counts lines from 1, so the number can go into a message as it is.
int LineOf(const toml::node& node) {
    return static_cast<int>(node.source().begin.line);
}

int LineOf(const toml::key& key) {
    return static_cast<int>(key.source().begin.line);
}

std::string Quoted(std::string_view text) {
    return "'" + ToolTextShown(text) + "'";
}

/// Collects the first problem, with its line, while a file is read.
class CMapReader {
public:
    explicit CMapReader(const std::string& path_) : path(path_) {}

    // Keeps the first problem only and returns false either way, so a caller can write `return
    // Fail(...)`. With the path "m.toml", Fail(12, "x") stores "m.toml:12: x".
    bool Fail(int line, const std::string& text) {
        if (problem.empty())
            problem = path + ":" + std::to_string(line) + ": " + text;
        return false;
    }
    bool Layers(const toml::table& root, std::vector<SwdeMapLayer>& layers);

    std::string problem;

private:
    bool Layer(const toml::table& table, SwdeMapLayer& layer);
    bool Key(const toml::key& key, const toml::node& node, SwdeMapLayer& layer);
    bool Text(const toml::key& key, const toml::node& node, std::string& out, int* line = nullptr);
    bool Field(const toml::key& key, const toml::node& node, SwdeMapValue& out);
    bool Value(const std::string& what, const toml::node& node, SwdeMapValue& out);
    bool Items(const toml::key& key, const toml::node& node, bool global, std::vector<SwdeMapItem>& items);
    bool Item(const std::string& kind, const toml::key& key, const toml::node& node, bool global,
              SwdeMapItem& item);
    bool Code(const std::string& what, const std::string& code, size_t maxChars, int line);

    // A reference, not a copy: the string must outlive the reader. Parse passes its own member,
    // which does.
    const std::string& path;
};

// Appends the layers in the order of the array. On failure those already read stay in `layers`,
// and Parse clears them.
bool CMapReader::Layers(const toml::table& root, std::vector<SwdeMapLayer>& layers) {
    for (const auto& [key, node] : root) {
        if (key.str() != "layer")
            return Fail(LineOf(key),
                        "unknown key " + Quoted(key.str()) + "; the file holds [[layer]] tables");
    }
    const toml::node* list = root.get("layer");
    if (!list)
        return Fail(1, "no [[layer]] table: the mapping names no layer to read");
    const toml::array* array = list->as_array();
    // Besides refusing a plain value or a single [layer] table, this test is what lets the loop
    // below dereference as_table() without checking it for null.
    if (!array || !array->is_array_of_tables())
        return Fail(LineOf(*list), "'layer' is not a list of tables; write each one as [[layer]]");
    for (const toml::node& element : *array) {
        SwdeMapLayer layer;
        if (!Layer(*element.as_table(), layer))
            return false;
        layers.push_back(std::move(layer));
    }
    return true;
}

bool CMapReader::Layer(const toml::table& table, SwdeMapLayer& layer) {
    layer.line = LineOf(table);
    // toml++ keeps keys sorted; the first problem of the file is the one on its first line.
    std::vector<std::pair<const toml::key*, const toml::node*>> keys;
    // The pointers refer to keys and nodes held by `table`, so they are good only while it exists
    // unchanged.
    for (const auto& [key, node] : table)
        keys.emplace_back(&key, &node);
    // Keys on one line, as in an inline table, compare equal and may come in either order.
    std::sort(keys.begin(), keys.end(),
              [](const auto& a, const auto& b) { return LineOf(*a.first) < LineOf(*b.first); });
    for (const auto& [key, node] : keys) {
        if (!Key(*key, *node, layer))
            return false;
    }
    // Text refuses an empty string, so an empty member here means the key was not given. The two
    // sides are equal when both keys are missing or both are present, and the message then tells
    // these cases apart.
    if (layer.source.empty() == layer.sql.empty())
        return Fail(layer.line, layer.source.empty()
                                    ? "the layer needs source = \"<layer or table>\" or sql = \"<query>\""
                                    : "the layer has both source and sql; give one of them");
    // Tested after source and sql, because Label() names the layer by one of them.
    if (layer.code.empty())
        return Fail(layer.line, layer.Label() + ": no code = \"<SWDE object code>\"");
    return true;
}

// Sends one key of a layer to the reader for its kind of value; a name that matches none of them
// is an error.
bool CMapReader::Key(const toml::key& key, const toml::node& node, SwdeMapLayer& layer) {
    const std::string name(key.str());
    if (name == "source")
        return Text(key, node, layer.source);
    if (name == "sql")
        return Text(key, node, layer.sql);
    // Text stores the value's line before Code runs, so a refused code is reported at that line.
    if (name == "code")
        return Text(key, node, layer.code, &layer.codeLine) &&
               Code("code", layer.code, kAppCodeChars, layer.codeLine);
    if (name == "ident")
        return Field(key, node, layer.ident);
    if (name == "ident2")
        return Field(key, node, layer.ident2);
    if (name == "header_flag")
        return Field(key, node, layer.headerFlag);
    if (name == "where")
        return Text(key, node, layer.where, &layer.whereLine);
    if (name == "srs")
        return Text(key, node, layer.srs, &layer.srsLine);
    if (name == "attributes")
        return Items(key, node, false, layer.attributes);
    if (name == "relations")
        return Items(key, node, false, layer.relations);
    if (name == "global_relations")
        return Items(key, node, true, layer.globalRelations);
    return Fail(LineOf(key), "unknown key " + Quoted(name) +
                                 " (a layer has source, sql, code, ident, ident2, header_flag, where, srs, "
                                 "attributes, relations and global_relations)");
}

// A text that is not empty.
bool CMapReader::Text(const toml::key& key, const toml::node& node, std::string& out, int* line) {
    // Set before the checks, so the line is recorded even where the value is refused.
    if (line)
        *line = LineOf(node);
    const std::optional<std::string_view> text = node.value<std::string_view>();
    if (!node.is_string() || !text)
        return Fail(LineOf(node), std::string(key.str()) + ": expected a text in quotes");
    if (text->empty())
        return Fail(LineOf(node), std::string(key.str()) + ": the text is empty");
    out = std::string(*text);
    return true;
}

// Lets Value do the reading and then refuses a constant: ident = "=A1" fails here, while ident =
// "A1" is taken as a field's name. On that failure `out` is already filled.
bool CMapReader::Field(const toml::key& key, const toml::node& node, SwdeMapValue& out) {
    if (!Value(std::string(key.str()), node, out))
        return false;
    if (out.isConstant)
        return Fail(out.line, std::string(key.str()) + ": names a field; a constant (\"=...\") cannot be " +
                                  "given here");
    return true;
}

// A field's name, or "=text" for a constant.
bool CMapReader::Value(const std::string& what, const toml::node& node, SwdeMapValue& out) {
    out.line = LineOf(node);
    const std::optional<std::string_view> text = node.value<std::string_view>();
    if (!node.is_string() || !text)
        return Fail(out.line, what + ": expected a field's name in quotes, or \"=text\" for a constant");
    if (text->empty())
        return Fail(out.line, what + ": names no field (\"=\" gives an empty constant)");
    // Only the first '=' is taken off: "=abc" is the constant "abc", "==x" the constant "=x", and
    // "=" a constant with an empty text. A field whose name starts with '=' therefore cannot be
    // named.
    out.isConstant = (*text)[0] == '=';
    out.text = std::string(out.isConstant ? text->substr(1) : *text);
    return true;
}

bool CMapReader::Items(const toml::key& key, const toml::node& node, bool global,
                       std::vector<SwdeMapItem>& items) {
    const toml::table* table = node.as_table();
    if (!table)
        return Fail(LineOf(node), std::string(key.str()) + ": expected a table ([layer." +
                                      std::string(key.str()) + "] with CODE = \"field\" lines)");
    const std::string kind = key.str() == "attributes" ? "attribute" : "relation";
    for (const auto& [code, value] : *table) {
        SwdeMapItem item;
        if (!Item(kind, code, value, global, item))
            return false;
        items.push_back(std::move(item));
    }
    // toml++ hands the codes over sorted by name; this puts them back into the order of the file's
    // lines. Items on one line may come in either order.
    std::sort(items.begin(), items.end(),
              [](const SwdeMapItem& a, const SwdeMapItem& b) { return a.line < b.line; });
    return true;
}

bool CMapReader::Item(const std::string& kind, const toml::key& key, const toml::node& node, bool global,
                      SwdeMapItem& item) {
    item.code = std::string(key.str());
    item.line = LineOf(key);
    const std::string what = kind + " " + item.code;
    if (!Code(kind, item.code, kCodeChars, item.line))
        return false;
    // A global reference: two values, or one field holding pairs of identifiers (as a G_ field does).
    const toml::array* pair = node.as_array();
    // An array given where `global` is false also goes to Value, which refuses it because it is
    // not a string. A global relation with a single value leaves value2 as it was constructed.
    if (!global || !pair)
        return Value(what, node, item.value);
    if (pair->size() != 2)
        return Fail(LineOf(node), what + ": expected two values, [\"<first identifier>\", \"<second>\"], "
                                         "each a field or \"=text\"");
    // Both values are read under the same name, but each records its own line, since an array may
    // span several lines.
    return Value(what, *pair->get(0), item.value) && Value(what, *pair->get(1), item.value2);
}

// A code is one field of its record line: Windows-1250 (and ISO-8859-2) letters, no separators.
bool CMapReader::Code(const std::string& what, const std::string& code, size_t maxChars, int line) {
    std::string cp1250, why;
    // The width passed is one more than the limit, 16 for an object code and 33 for an attribute
    // or relation code. The limit is thus applied to the text on its way to Windows-1250, and the
    // reason for a refusal comes back in `why`.
    if (!ToolTextToCp1250(code, maxChars + 1, cp1250, why))
        return Fail(line, what + " " + Quoted(code) + ": " + why);
    // Tests the converted bytes, not the UTF-8 text of the mapping.
    if (!SwdeIsWritableCode(cp1250))
        return Fail(line, what + " " + Quoted(code) +
                              ": not a code an SWDE file can hold (codes have no "
                              "blanks, ',' or ';')");
    return true;
}

std::string Label(const SwdeMapLayer& layer) {
    return layer.Label();
}

} // namespace

// A query has no short name to show, so such a layer is told by the line its table starts on.
std::string SwdeMapLayer::Label() const {
    if (!source.empty())
        return "layer " + Quoted(source);
    return "layer of sql (line " + std::to_string(line) + ")";
}

bool CLayerMapping::Load(const std::string& file, std::string& problem) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file passes this test: inserting nothing sets the fail bit of `text`, not of `in`.
    // Parse then reports that it has no [[layer]] table. When the file cannot be opened, the path
    // and layers of an earlier load stay as they were.
    if (!in) {
        problem = file + ": cannot be read";
        return false;
    }
    return Parse(text.str(), file, problem);
}

bool CLayerMapping::Parse(std::string_view text, const std::string& file, std::string& problem) {
    // Set before anything can fail, since toml++, the reader and At all use the member. From here
    // on the earlier mapping is gone, whatever the outcome.
    path = file;
    layers.clear();
    toml::table root;
    try {
        root = toml::parse(text, std::string_view(path));
    } catch (const toml::parse_error& e) {
        problem = path + ":" + std::to_string(e.source().begin.line) +
                  ": not valid TOML: " + std::string(e.description());
        return false;
    }
    CMapReader reader(path);
    if (reader.Layers(root, layers))
        return true;
    problem = reader.problem;
    layers.clear();
    return false;
}

std::string CLayerMapping::At(int line) const {
    return path + ":" + std::to_string(line);
}

// Stops at the first code the configuration lacks, going layer by layer: the object's code, then
// attributes, relations and global relations. `problem` is written only on failure, and a mapping
// without layers passes.
bool CLayerMapping::Check(const SwdeConfigNames& names, const std::string& configName,
                          std::string& problem) const {
    for (const SwdeMapLayer& layer : layers) {
        const SwdeConfigNames::Object* object = names.Find(layer.code);
        if (!object) {
            problem = At(layer.codeLine) + ": " + Label(layer) + ": the configuration " + configName +
                      " has no object of the code " + Quoted(layer.code);
            return false;
        }
        for (const SwdeMapItem& item : layer.attributes) {
            if (!object->HasAttr(item.code)) {
                problem = At(item.line) + ": " + Label(layer) + ": " + layer.code + " of the configuration " +
                          configName + " has no attribute " + Quoted(item.code);
                return false;
            }
        }
        // Global relations are looked up in the same way as the others, because HasRel is asked
        // for the code alone.
        for (const auto* list : {&layer.relations, &layer.globalRelations}) {
            for (const SwdeMapItem& item : *list) {
                if (!object->HasRel(item.code)) {
                    problem = At(item.line) + ": " + Label(layer) + ": " + layer.code +
                              " of the configuration " + configName + " has no relation " + Quoted(item.code);
                    return false;
                }
            }
        }
    }
    return true;
}
