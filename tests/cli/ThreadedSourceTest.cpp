// A source read on a thread of its own gives the run what the source gives read directly: every unit's
// status, message, position and share read, and each note just before the unit it came with, whatever the
// shape of the ring; and it stops cleanly in the middle.
#include "ThreadedSource.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Status = CInputSource::Status;

// A scripted source: per unit a status, and notes given while it is read. Checks that it is read on one
// thread only, the one attached.
class ScriptedSource : public CInputSource {
public:
    // The status one call of Next returns, with the notes it gives before returning.
    struct Step {
        Status status;
        std::vector<std::string> notes;
    };
    explicit ScriptedSource(std::vector<Step> steps_) : steps(std::move(steps_)) {}

    Status Next(CSwdeObject& object) override {
        // A default thread id means that no thread is attached, as when the tests read the source
        // directly; then any thread may read. Once a thread has attached itself, reads from
        // another one fail the test.
        EXPECT_TRUE(attached == std::thread::id() || attached == std::this_thread::get_id());
        // The position stays at the end, so further calls return End again.
        if (at == steps.size())
            return Status::End;
        // The position moves on before the unit is built, so units count from 1: the first one has
        // the code C1 and the place src#1, in step with the numbering in Script.
        const Step& step = steps[at++];
        for (const std::string& note : step.notes)
            Note(note);
        if (step.status == Status::Object) {
            // The caller may pass an object that still holds an earlier unit, so it is emptied
            // before the new fields are set.
            ResetSwdeObject(object);
            std::string code = "C" + std::to_string(at);
            std::snprintf(object.appCode, sizeof object.appCode, "%s", code.c_str());
            // The number of vertices goes 1, 2, 3, 4, 0 and round again, so vertices left from an
            // earlier unit would show in the trace.
            object.vertices.SetSize(static_cast<int>(at % 5));
        } else {
            message = "unit " + std::to_string(at) + ": problem";
        }
        return step.status;
    }
    std::string Where() const override { return "src#" + std::to_string(at); }
    std::string PositionKey() const override { return std::to_string(at); }
    const char* UnitName() const override { return "unit"; }
    double Fraction() const override { return static_cast<double>(at) / static_cast<double>(steps.size()); }
    void AttachThread() override { attached = std::this_thread::get_id(); }
    void DetachThread() override { attached = std::thread::id(); }

private:
    std::vector<Step> steps;
    size_t at = 0;
    std::thread::id attached;
};

std::vector<ScriptedSource::Step> Script(size_t units, bool readError) {
    std::vector<ScriptedSource::Step> steps;
    for (size_t i = 1; i <= units; ++i) {
        // Units 3, 10, 17 and so on are errors. With i % 3 notes each, these three come with none,
        // one and two notes, so errors are tried with every number of notes.
        Status status = i % 7 == 3 ? Status::Error : Status::Object;
        std::vector<std::string> notes;
        for (size_t k = 0; k < i % 3; ++k)
            notes.push_back("note " + std::to_string(i) + "." + std::to_string(k));
        steps.push_back({status, notes});
    }
    // A read error ends the script and has a note of its own, which must still arrive before the
    // status.
    if (readError)
        steps.push_back({Status::ReadError, {"last words"}});
    return steps;
}

// Every step as the run sees it, the notes it received included; `stopAfter` steps at most.
std::vector<std::string> Trace(CInputSource& source, size_t stopAfter = SIZE_MAX) {
    std::vector<std::string> steps;
    // Notes go into the same list as the steps, so comparing two traces compares the place of each
    // note as well as its text.
    source.SetNoteHandler([&steps](const std::string& note) { steps.push_back("note: " + note); });
    CSwdeObject object;
    for (size_t n = 0; n < stopAfter; ++n) {
        Status status = source.Next(object);
        // The share read is recorded for every status, while the place and key are compared only
        // for objects and errors, and the message only for the two kinds of error.
        std::string step = std::to_string(static_cast<int>(status)) + " " + std::to_string(source.Fraction());
        if (status == Status::Object)
            step += " " + source.Where() + " " + source.PositionKey() + " " + object.appCode + " v" +
                    std::to_string(object.vertices.GetSize());
        if (status == Status::Error)
            step += " " + source.Where() + " " + source.PositionKey() + " " + source.Message();
        if (status == Status::ReadError)
            step += " " + source.Message();
        steps.push_back(step);
        if (status == Status::End || status == Status::ReadError)
            break;
    }
    return steps;
}

// One script and one ring: `units` and `readError` go to Script, `batch` and `slots` to the
// threaded source.
struct RingCase {
    const char* name;
    size_t units;
    bool readError;
    size_t batch, slots;
};

class ThreadedSourceRings : public ::testing::TestWithParam<RingCase> {};

TEST_P(ThreadedSourceRings, GiveWhatTheSourceGivesWithItsNotesInPlace) {
    const RingCase& c = GetParam();
    ScriptedSource direct(Script(c.units, c.readError));
    std::vector<std::string> expected = Trace(direct);
    // Gets a script of its own, since reading `direct` has used that one up.
    CThreadedSource threaded(std::make_unique<ScriptedSource>(Script(c.units, c.readError)), c.batch,
                             c.slots);
    EXPECT_EQ(Trace(threaded), expected);
    // Asking again after the last status must give that status once more, not wait for a unit that
    // will not come.
    CSwdeObject object;
    EXPECT_EQ(threaded.Next(object), c.readError ? Status::ReadError : Status::End) << "and stays there";
}

TEST_P(ThreadedSourceRings, StopsInTheMiddle) {
    const RingCase& c = GetParam();
    ScriptedSource direct(Script(c.units, c.readError));
    std::vector<std::string> expected = Trace(direct, 5);
    // How far the reading thread has got after five steps differs from run to run, so the stop is
    // repeated; each round destroys the source while units may still be unread.
    for (int run = 0; run < 20; ++run) {
        CThreadedSource threaded(std::make_unique<ScriptedSource>(Script(c.units, c.readError)), c.batch,
                                 c.slots);
        EXPECT_EQ(Trace(threaded, 5), expected);
    }
}

// The unit counts are mostly no multiples of the batch: 200 units in batches of 32 leave 8 for the
// last one, and 101 in threes leave 2. The names become parts of test names, so they must differ
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ThreadedSourceRings,
    ::testing::Values(RingCase{"empty", 0, false, 32, 4}, RingCase{"default", 200, false, 32, 4},
                      RingCase{"read_error", 100, true, 32, 4}, RingCase{"unit_by_unit", 50, true, 1, 1},
                      RingCase{"odd_batches", 101, false, 3, 2}),
    [](const ::testing::TestParamInfo<RingCase>& ring) { return std::string(ring.param.name); });

} // namespace
