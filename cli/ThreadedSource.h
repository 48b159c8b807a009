// A source read on a thread of its own while the run exports what it has read: the units come through a
// fixed ring of slots, each with everything the run may ask about its unit (status, message, where, key,
// share read) and the notes the source gave while reading it, which reach the run just before the unit
// does. So the run sees what it would see reading the source itself, and memory stays flat: the objects in
// flight are bounded by their bytes, not only by their number, so a feature of millions of vertices is
// alone in flight.
#pragma once

#include "InputSource.h"

#include <cstddef>
#include <memory>
#include <string>

class CThreadedSource : public CInputSource {
public:
    /// Reads `inner` (owned from now on) on a thread of its own, `batch` units to a slot of the ring and
    /// `slots` slots, at most `bytes` of objects in flight (one slot however large). The inner source's
    /// notes are taken over; the run's handler is set on this source.
    CThreadedSource(std::unique_ptr<CInputSource> inner, size_t batch = 32, size_t slots = 4,
                    size_t bytes = 8u << 20);
    /// Stops the thread, also in the middle of the source.
    ~CThreadedSource() override;

    Status Next(CSwdeObject& object) override;
    std::string Where() const override;
    std::string PositionKey() const override;
    const char* UnitName() const override;
    double Fraction() const override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
