// Progress of a run on the terminal in the form GDAL's command-line tools print,
// "0...10...20...30...40...50...60...70...80...90...100 - done.": one mark per 2.5 percent.
#pragma once

#include <cstdio>

/// A progress bar written to a stream as the run goes on.
class CTermProgress {
public:
    explicit CTermProgress(std::FILE* out_) : out(out_) {}

    /// Shows that `fraction` (0 to 1) of the work is done; marks once shown stay.
    void Update(double fraction);
    /// Ends an unfinished bar's line, so that a message starts on a line of its own; the bar goes on
    /// on the next line.
    void Break();
    /// True once the bar has been started.
    bool Started() const { return ticks >= 0; }

private:
    std::FILE* out;
    int ticks = -1; // marks shown so far, of 40; -1 before the first
    bool midLine = false;
};
