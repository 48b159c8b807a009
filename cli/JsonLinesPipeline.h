// JSON Lines read beside the export: one thread splits the stream into batches of lines, a few threads
// parse the batches into host objects, packed (PackedObjects.h), and the exporting thread unpacks the
// objects in the order of their lines. Everything the run sees (objects, messages, positions, progress)
// is what CJsonLinesReader gives for the same stream; only the work moves to other threads. A fixed ring
// of batches and a bound on the bytes in flight keep memory flat: a line longer than the bound is alone in
// flight, and what a long line made a batch or a parser take is freed once it is done.
#pragma once

#include "InputSource.h"
#include "JsonLinesReader.h"

#include <cstddef>
#include <memory>
#include <string>

class CJsonLinesPipeline : public CInputSource {
public:
    /// The shape of the ring.
    struct Limits {
        size_t batchLines = 128;         ///< lines per batch at most
        size_t batchBytes = 256u << 10;  ///< a batch takes no further line once its text reaches this
        size_t batches = 0;              ///< batches in the ring; 0: two per parsing thread and two more
        size_t bytesInFlight = 8u << 20; ///< the splitter waits while this much text is unconsumed
        size_t kept = 4u << 20;          ///< a batch or a parser keeps at most this much memory between uses
    };

    /// Reads the lines of `reader` (which the pipeline owns from now on; its size is already set) with
    /// `parsers` parsing threads (at least one).
    CJsonLinesPipeline(std::unique_ptr<CJsonLinesReader> reader, int parsers, Limits limits);
    CJsonLinesPipeline(std::unique_ptr<CJsonLinesReader> reader, int parsers)
        : CJsonLinesPipeline(std::move(reader), parsers, Limits()) {}
    /// Stops the threads, also in the middle of the stream.
    ~CJsonLinesPipeline() override;

    Status Next(CSwdeObject& object) override;
    std::string Where() const override;
    std::string PositionKey() const override;
    const char* UnitName() const override { return "line"; }
    double Fraction() const override;
    /// Once lent, the parsing threads build the records of the objects they parse.
    void SetRecordBuilder(const CRecordBuilder* builder) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
