// The C interface over CFileSWDE20: opaque handles that own the exporter and the host-side values it
// keeps references to, texts converted from the encoding each call names, and the last error kept as a
// text for the host.
#include "swde20/swde20.h"

#include "common/SwdeText.h"
#include "swde20/CFileSWDE20.h"

#include <exception>
#include <memory>
#include <string>

// Gives C callers an export session and its objects as two kinds of handle, with errors turned
// into result codes and a kept text. The session runs from swde20_new through swde20_read_config,
// swde20_open, one swde20_export per object and swde20_close to swde20_free. Incoming texts pass
// through Cp1250, and those bound for fixed-width fields through Field as well. Calls that can
// report a failure on the session run inside Guarded and leave their message in `lastError`, which
// swde20_last_error converts for the host.
struct swde20_exporter {
    // These three values are handed to the exporter's constructor and stand before `exporter`,
    // since members are destroyed in reverse order and the exporter must go before what it refers
    // to.
    swde20::COrvArray<swde20::CSwdeSNItemVal> snItems;
    int hostNumber = 0;
    int exported = 0;
    std::unique_ptr<swde20::CFileSWDE20> exporter;
    std::string lastError;     // Windows-1250, as the library's texts
    std::string lastErrorText; // in the encoding last asked for
};

struct swde20_object {
    swde20::CSwdeObject object;
};

namespace {

using swde20::COrvError;
using swde20::SwdeErrorCategory;

// The Windows-1250 text of `text` (null for empty); false when UTF-8 does not convert.
bool Cp1250(const char* text, int encoding, std::string& out) {
    if (!text) {
        out.clear();
        return true;
    }
    // Text declared as Windows-1250 is taken byte for byte, so this path cannot fail.
    if (encoding == SWDE20_CP1250) {
        out = text;
        return true;
    }
    return swde20::SwdeUtf8ToCp1250(text, out);
}

// A text converted and copied into a field of the host's records, which it must fit.
template <size_t N> bool Field(char (&field)[N], const char* text, int encoding) {
    std::string converted;
    // The length is checked after conversion and leaves a byte for the terminator: a 16-byte field
    // takes at most 15 bytes, and a Polish letter of two UTF-8 bytes counts as one.
    if (!Cp1250(text, encoding, converted) || converted.size() >= N ||
        converted.find('\0') != std::string::npos)
        return false;
    swde20::SwdeCopyField(field, converted);
    return true;
}

int ResultOf(const COrvError& err) {
    if (err.GetCode() == 0)
        return SWDE20_OK;
    // An error whose category is none of the three named here comes out as a usage error.
    switch (err.GetCategory()) {
    case SwdeErrorCategory::Configuration:
        return SWDE20_CONFIGURATION;
    case SwdeErrorCategory::Object:
        return SWDE20_OBJECT;
    case SwdeErrorCategory::Write:
        return SWDE20_WRITE;
    default:
        return SWDE20_USAGE;
    }
}

// Keeps the error's message and detail for swde20_last_error and gives its result.
int Keep(swde20_exporter* e, const COrvError& err) {
    // Runs for successful results too, so the text of an earlier failure is replaced by each call
    // that ends here. The detail, when there is one, follows the message on a line of its own.
    e->lastError = err.GetMessage().std();
    if (!err.GetDetail().IsEmpty())
        e->lastError += "\n" + err.GetDetail().std();
    return ResultOf(err);
}

int Refuse(swde20_exporter* e, const char* what) {
    e->lastError = std::string("swde20: ") + what;
    return SWDE20_USAGE;
}

// No exception crosses into C: memory running out ends the call with a write error, as the file could
// not be completed.
template <typename Call> int Guarded(swde20_exporter* e, Call call) {
    try {
        return call();
    } catch (const std::exception& failure) {
        e->lastError = std::string("swde20: ") + failure.what();
        return SWDE20_WRITE;
    }
}

// Serves the calls that create a handle: there is no session yet to hold a message, so a failure
// shows only as null. Being noexcept, it ends the program on a throw that is not a std::exception.
template <typename Call> auto OrNull(Call call) noexcept -> decltype(call()) {
    try {
        return call();
    } catch (const std::exception&) {
        return nullptr;
    }
}

} // namespace

extern "C" {

swde20_exporter* swde20_new(const char* export_path, const char* report_path, const char* temp_dir,
                            const char* coord_sys, const char* tr, const char* to, const char* zn,
                            const char* zr, int encoding) {
    return OrNull([&]() -> swde20_exporter* {
        std::string texts[8];
        const char* given[8] = {export_path, report_path, temp_dir, coord_sys, tr, to, zn, zr};
        // All eight texts are converted before the handle is made; a null pointer becomes an empty
        // text, while one that does not convert yields null.
        for (int i = 0; i < 8; ++i) {
            if (!Cp1250(given[i], encoding, texts[i]))
                return nullptr;
        }
        auto e = std::make_unique<swde20_exporter>();
        // The exporter is given members of the heap-allocated handle, whose address stays the same
        // when release() passes ownership to the host.
        e->exporter = std::make_unique<swde20::CFileSWDE20>(
            texts[0], texts[1], e->snItems, e->hostNumber, e->exported, texts[2], texts[3].c_str(),
            texts[4].c_str(), texts[5].c_str(), texts[6].c_str(), texts[7].c_str());
        return e.release();
    });
}

void swde20_free(swde20_exporter* exporter) {
    delete exporter;
}

int swde20_add_sn_item(swde20_exporter* e, const char* name, const char* value, int enabled, int encoding) {
    return Guarded(e, [&]() -> int {
        swde20::CSwdeSNItemVal item;
        if (!Field(item.name, name, encoding) || !Field(item.value, value, encoding))
            return Refuse(e, "an SN item that does not fit its field or convert to Windows-1250");
        item.enabled = enabled != 0;
        // Reached only when both texts fit, so a refused item leaves the list as it was.
        e->snItems.Add(item);
        return SWDE20_OK;
    });
}

void swde20_set_time(swde20_exporter* e, int year, int month, int day, int hour, int minute, int second) {
    e->exporter->Clock().SetFixed(swde20::SwdeDateTime(year, month, day, hour, minute, second));
}

// Nonzero selects LF, zero CR LF. Must not be called while SwdeBuildRecord runs on another thread,
// because that encodes text with the line ends in force.
void swde20_set_lf(swde20_exporter* e, int lf) {
    e->exporter->SetEol(lf ? swde20::SwdeEol::Lf : swde20::SwdeEol::CrLf);
}

int swde20_read_config(swde20_exporter* e, const char* sys_dir, const char* ini_name, const char* alt_dir,
                       const char* id_file, int encoding) {
    return Guarded(e, [&]() -> int {
        std::string sys, ini, alt, id;
        if (!Cp1250(sys_dir, encoding, sys) || !Cp1250(ini_name, encoding, ini) ||
            !Cp1250(alt_dir, encoding, alt) || !Cp1250(id_file, encoding, id))
            return Refuse(e, "a path that does not convert to Windows-1250");
        // The name is set first because ReadCfg is not given it as an argument.
        e->exporter->SetIniFName(ini.c_str());
        return Keep(e, e->exporter->ReadCfg(sys, alt, id));
    });
}

// The report is opened first, so that the errors of the export can be reported.
int swde20_open(swde20_exporter* e) {
    return Guarded(e, [&]() -> int {
        COrvError err = e->exporter->FileRepOpen();
        // Each step runs only if the one before succeeded. A failure does not close the report
        // here; in this interface FileRepClose is called by swde20_close.
        if (err.GetCode() == 0)
            err = e->exporter->PrintRepHead();
        if (err.GetCode() == 0)
            err = e->exporter->FileExpOpen();
        if (err.GetCode() != 0)
            e->exporter->PrintErrMsg(err, nullptr, nullptr, false);
        return Keep(e, err);
    });
}

// Export takes the object by reference but only reads it.
int swde20_export(swde20_exporter* e, const swde20_object* object) {
    return Guarded(e, [&]() -> int {
        COrvError err = e->exporter->Export(const_cast<swde20::CSwdeObject&>(object->object));
        if (err.GetCode() != 0) {
            // The fields are copied into strings because PrintErrMsg is given null-terminated
            // texts.
            std::string ident(swde20::SwdeField(object->object.ident));
            std::string appCode(swde20::SwdeField(object->object.appCode));
            e->exporter->PrintErrMsg(err, appCode.c_str(), ident.c_str(), false);
        }
        return Keep(e, err);
    });
}

int swde20_close(swde20_exporter* e, int write) {
    return Guarded(e, [&]() -> int {
        COrvError err = e->exporter->FileExpClose(write != 0);
        if (err.GetCode() != 0)
            e->exporter->PrintErrMsg(err, nullptr, nullptr, false);
        // The report is closed even when closing the export failed, and only after that error was
        // printed to it. If both fail, the host gets the export's error.
        COrvError report = e->exporter->FileRepClose();
        return Keep(e, err.GetCode() != 0 ? err : report);
    });
}

int swde20_exported_count(const swde20_exporter* e) {
    return e->exported;
}

// The returned pointer belongs to the handle and holds until the next call of this function on it
// or until swde20_free, since the text is rebuilt each time.
const char* swde20_last_error(swde20_exporter* e, int encoding) {
    e->lastErrorText = encoding == SWDE20_CP1250 ? e->lastError : swde20::SwdeCp1250ToUtf8(e->lastError);
    return e->lastErrorText.c_str();
}

swde20_object* swde20_object_new(const char* app_code, const char* ident, const char* ident2, int encoding) {
    return OrNull([&]() -> swde20_object* {
        auto o = std::make_unique<swde20_object>();
        // A text that does not fit gives null, and the unique_ptr frees the half-filled object on
        // that return.
        if (!Field(o->object.appCode, app_code, encoding) || !Field(o->object.ident, ident, encoding) ||
            !Field(o->object.ident2, ident2, encoding))
            return nullptr;
        return o.release();
    });
}

// Null is accepted, as deleting it does nothing.
void swde20_object_free(swde20_object* object) {
    delete object;
}

void swde20_object_set_header_flag(swde20_object* o, int flag) {
    o->object.headerFlag = flag != 0;
}

int swde20_object_add_vertex(swde20_object* o, const char* point_id, double x, double y, double z, int flags,
                             int encoding) {
    swde20::CSwdeVertex vertex;
    // Everything is checked before the vertex is added, so a refusal leaves the object unchanged.
    // Flags must fit 16 bits without a sign.
    if (!Field(vertex.pointId, point_id, encoding) || flags < 0 || flags > 0xFFFF)
        return SWDE20_USAGE;
    vertex.pos.x = x;
    vertex.pos.y = y;
    vertex.pos.z = z;
    // The bit pattern is kept, not the number: 65535 is stored as -1 and 32768 as -32768.
    vertex.flags = static_cast<int16_t>(static_cast<uint16_t>(flags));
    o->object.vertices.Add(vertex);
    return SWDE20_OK;
}

namespace {
// Shared by the three typed adders, which pass neutral values for the members their kind does not
// use. A null `text` skips the copy and leaves the attribute's text as constructed.
int AddAttr(swde20_object* o, const char* name, int encoding, int kind, const char* text, double number,
            const swde20::COrvDateTime& date) {
    swde20::CSwdeAttr attr;
    if (!Field(attr.name, name, encoding) || (text && !Field(attr.text, text, encoding)))
        return SWDE20_USAGE;
    attr.valueKind = kind;
    attr.number = number;
    attr.date = date;
    o->object.attrs.Add(attr);
    return SWDE20_OK;
}
} // namespace

int swde20_object_add_text(swde20_object* o, const char* name, const char* text, int encoding) {
    // Null counts as an empty text, so the attribute is still added.
    return AddAttr(o, name, encoding, swde20::kValueText, text ? text : "", 0, swde20::COrvDateTime());
}

int swde20_object_add_number(swde20_object* o, const char* name, double number, int encoding) {
    return AddAttr(o, name, encoding, swde20::kValueNumber, nullptr, number, swde20::COrvDateTime());
}

int swde20_object_add_date(swde20_object* o, const char* name, int year, int month, int day, int hour,
                           int minute, int second, int encoding) {
    return AddAttr(o, name, encoding, swde20::kValueDate, nullptr, 0,
                   swde20::SwdeDateTime(year, month, day, hour, minute, second));
}

int swde20_object_add_relation(swde20_object* o, const char* name, const char* local_id,
                               const char* global_id1, const char* global_id2, int encoding) {
    swde20::CSwdeRel rel;
    if (!Field(rel.name, name, encoding) || !Field(rel.localId, local_id, encoding) ||
        !Field(rel.globalId1, global_id1, encoding) || !Field(rel.globalId2, global_id2, encoding))
        return SWDE20_USAGE;
    // As with vertices, the relation joins the object only once all four texts have fitted; their
    // order in the calls decides which is which.
    o->object.rels.Add(rel);
    return SWDE20_OK;
}

} // extern "C"
