// The sources swde-export reads objects from. Every source turns its units (a line of JSON Lines, a
// feature of a GIS layer) into host objects one at a time, so the run treats every source alike and
// memory does not grow with the number of objects.
#pragma once

#include "swde20/CSwdeObject.h"
#include "swde20/legacy.h"

#include <cstddef>
#include <functional>
#include <string>

class CRecordBuilder;
struct CBuiltObject;

/// The notes of a source that are warnings (a run with warnings fails under --strict) begin with this.
constexpr const char* kWarningNote = "warning: ";

/// Why a source could not be opened: `usage` when the command line or the mapping names a layer or field
/// the source lacks, or gives settings that contradict each other (a usage error), else the source failed.
struct CSourceProblem {
    std::string text;
    bool usage = false;
};

/// One source of host objects.
class CInputSource {
public:
    enum class Status {
        Object,    ///< an object was read into the caller's object
        Error,     ///< the unit cannot be turned into an object; Message() says why; the next call goes on
        Rejected,  ///< the object read (its general part at least) is refused; Message() says why, without
                   ///< the unit's place; the next call goes on
        ReadError, ///< the source failed; nothing more can be read
        End,       ///< no more objects
    };

    CInputSource() = default;
    virtual ~CInputSource() = default;
    CInputSource(const CInputSource&) = delete;
    CInputSource& operator=(const CInputSource&) = delete;

    /// Reads the next object into `object` (reset first).
    virtual Status Next(CSwdeObject& object) = 0;

    /// After Error or ReadError: "<where>: <problem>", UTF-8.
    const std::string& Message() const { return message; }
    /// Where the unit last read comes from, for messages: "in.jsonl:12".
    virtual std::string Where() const = 0;
    /// A key of that unit, unique within the run and at most 31 bytes, for the exporter's error register.
    virtual std::string PositionKey() const = 0;
    /// What one unit is called in messages ("line", "feature").
    virtual const char* UnitName() const = 0;
    /// The share of the source read so far, 0 to 1, or a negative number when its extent is not known.
    virtual double Fraction() const { return -1; }
    /// After Object: how many texts of the object were transliterated to ASCII (--transliterate).
    int Transliterated() const { return transliterated; }

    /// Receives the source's notes (a driver's warnings), UTF-8 texts without position.
    void SetNoteHandler(std::function<void(const std::string&)> handler) { noteHandler = std::move(handler); }

    /// Lends the source a builder for the records of the objects it reads on threads of its own, or takes
    /// it back (null), once no thread uses it any more. A source without such threads builds nothing.
    virtual void SetRecordBuilder(const CRecordBuilder* builder) { (void)builder; }
    /// After Object: the object's record, built with that builder (the object is then not handed over),
    /// or null when the caller's object holds the object to export.
    CBuiltObject* Built() const { return built; }

protected:
    void Note(const std::string& text) const {
        if (noteHandler)
            noteHandler(text);
    }

    std::string message;
    int transliterated = 0;
    CBuiltObject* built = nullptr;

private:
    std::function<void(const std::string&)> noteHandler;
};

/// Moves the content of `from` into `to` without copying the arrays: they trade arrays, so the capacity of
/// both stays in use.
void HandOverSwdeObject(CSwdeObject& from, CSwdeObject& to);

/// Empties a host object for the next unit: the general part's defaults and no vertices, attributes or
/// relations (the arrays keep their capacity).
void ResetSwdeObject(CSwdeObject& object);

/// The bytes the arrays of `object` hold in use, and those they have room for.
size_t SwdeObjectBytes(const CSwdeObject& object);
size_t SwdeObjectCapacity(const CSwdeObject& object);

/// Frees the arrays of `object` when they have room for more than `budget` bytes: an object reused for
/// many units keeps its capacity, which after one big object would stay taken for the rest of the run.
void TrimSwdeObject(CSwdeObject& object, size_t budget);
