// The progress bar of swde-export against the one of GDAL's command-line tools, mark for mark.
#include "TermProgress.h"

#include <cpl_progress.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string Bar(const std::vector<double>& steps, bool breakAfterFirst = false) {
    char* data = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&data, &size);
    CTermProgress bar(out);
    for (size_t i = 0; i < steps.size(); ++i) {
        bar.Update(steps[i]);
        if (breakAfterFirst && i == 0)
            bar.Break();
    }
    // The memory stream brings data and size up to date on a flush or close, so the text is taken
    // only after this. The buffer then belongs to the caller, who frees it.
    std::fclose(out);
    std::string text(data, size);
    std::free(data);
    return text;
}

TEST(TermProgress, PrintsTheMarksOfGdalsTools) {
    // The second 0.26 and the step back to 0.2 come when their marks are already printed, and must
    // add nothing.
    const std::vector<double> steps = {0, 0.01, 0.1, 0.26, 0.26, 0.2, 0.5, 0.74, 0.99, 1};
    ::testing::internal::CaptureStdout();
    for (double step : steps)
        GDALTermProgress(step, nullptr, nullptr);
    std::string gdal = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(gdal, "0...10...20...30...40...50...60...70...80...90...100 - done.\n");
    EXPECT_EQ(Bar(steps), gdal);
}

TEST(TermProgress, ABreakEndsTheLineAndTheBarGoesOnBelow) {
    EXPECT_EQ(Bar({0.1, 0.3, 1}, true), "0...10\n...20...30...40...50...60...70...80...90...100 - done.\n");
    // An unfinished bar stops right at its last mark, with no dots after it and no line end.
    EXPECT_EQ(Bar({0.5}), "0...10...20...30...40...50");
    EXPECT_EQ(Bar({1, 1}), "0...10...20...30...40...50...60...70...80...90...100 - done.\n") << "done once";
}

} // namespace
