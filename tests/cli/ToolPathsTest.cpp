// Paths of a swde-export run: prefixes the library concatenates with file names, and the SWDE file
// that reaches its final path only when it is complete.
#include "ToolPaths.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;
using swdetest::FileExists;
using swdetest::ReadFile;
using swdetest::ScratchDir;
using swdetest::WriteFile;

namespace {

TEST(ToolPaths, DirectoryPrefixesEndWithASeparator) {
    EXPECT_EQ(ToolDirOf("conf/swde.ini"), "conf/");
    EXPECT_EQ(ToolDirOf("/etc/swde.ini"), "/etc/");
    // A bare file name lies in the current directory, which has to be spelled out for the prefix
    // to end with a separator.
    EXPECT_EQ(ToolDirOf("swde.ini"), "./");
    EXPECT_EQ(ToolFileNameOf("conf/swde.ini"), "swde.ini");
    EXPECT_EQ(ToolFileNameOf("swde.ini"), "swde.ini");
    EXPECT_EQ(ToolWithSeparator("tmp"), "tmp/");
    EXPECT_EQ(ToolWithSeparator("tmp/"), "tmp/");
    // An empty prefix must not become "/", which would turn a name appended to it into a path from
    // the root.
    EXPECT_EQ(ToolWithSeparator(""), "./");
#if defined(_WIN32)
    EXPECT_EQ(ToolDirOf("Z:\\conf\\swde.ini"), "Z:\\conf\\");
    // Either separator ends a directory on Windows, and the last one in the path counts, whichever
    // kind it is. The prefix keeps the separators as they were written.
    EXPECT_EQ(ToolDirOf("conf\\ids/swde-id.ini"), "conf\\ids/");
    EXPECT_EQ(ToolFileNameOf("Z:\\conf\\swde.ini"), "swde.ini");
    EXPECT_EQ(ToolWithSeparator("Z:\\tmp\\"), "Z:\\tmp\\");
#else
    EXPECT_EQ(ToolDirOf("conf\\swde.ini"), "./") << "a file name may hold a backslash";
#endif
}

// The identification file may lie anywhere; appended to the configuration's directory the computed text
// must name that very file, also when the directory is reached through a symbolic link.
TEST(ToolPaths, PathFromReachesAFileInAnotherDirectory) {
    ScratchDir dir;
    fs::create_directories(dir.File("conf/deep"));
    fs::create_directories(dir.File("ids"));
    // The two directories lie at different depths, so the way to ids takes two steps up from
    // conf/deep but one from conf.
    std::vector<std::string> sysDirs = {dir.File("conf/deep/"), dir.File("conf/")};
    std::error_code noLinks; // Windows gives links to the privileged only
    // The system follows the link before it applies "..", so one step up from link/ is conf, not
    // the scratch directory. A path worked out from the text alone, ../ids/id.ini, would look for
    // conf/ids/id.ini.
    fs::create_directory_symlink(dir.File("conf/deep"), dir.File("link"), noLinks);
    if (!noLinks)
        sysDirs.push_back(dir.File("link/"));
    WriteFile(dir.File("ids/id.ini"), "[IDENTIFICATION_NUMBER]\n");
    for (const std::string& sysDir : sysDirs) {
        std::string relative;
        ASSERT_TRUE(ToolPathFrom(sysDir, dir.File("ids/id.ini"), relative)) << sysDir;
        // The result is appended to sysDir, so it must not hold the absolute path of the scratch
        // directory.
        EXPECT_EQ(relative.find(dir.Path()), std::string::npos) << relative;
        EXPECT_EQ(ReadFile(sysDir + relative), "[IDENTIFICATION_NUMBER]\n") << sysDir << relative;
    }
    std::string same;
    ASSERT_TRUE(ToolPathFrom(dir.File("ids/"), dir.File("ids/id.ini"), same));
    // A file in the directory itself is given by its bare name, with no "./" before it.
    EXPECT_EQ(same, "id.ini");
}

TEST(PendingOutput, CommitReplacesTheFinalFileOnlyThen) {
    ScratchDir dir;
    WriteFile(dir.File("out.swd"), "old");
    std::string problem;
    {
        CPendingOutput pending(dir.File("out.swd"));
        ASSERT_TRUE(pending.Create(problem)) << problem;
        // The pending file is made next to the final one, in the same directory.
        EXPECT_EQ(ToolDirOf(pending.Path()), dir.Path());
        WriteFile(pending.Path(), "new");
        EXPECT_EQ(ReadFile(dir.File("out.swd")), "old");
        ASSERT_TRUE(pending.Commit(problem)) << problem;
        EXPECT_FALSE(FileExists(pending.Path()));
    }
    // Read after the block, when the destructor has run too: after a commit it must leave the
    // final file in place.
    EXPECT_EQ(ReadFile(dir.File("out.swd")), "new");
#if !defined(_WIN32) // a new file takes its folder's permissions there
    struct stat info {};
    ASSERT_EQ(::stat(dir.File("out.swd").c_str(), &info), 0);
    // The mask can only be read by setting another, so it is set to 0 and put back at once.
    mode_t mask = ::umask(0);
    ::umask(mask);
    // With a mask of 022 the file must have mode 0644. The mode 0600 that mkstemp gives its files
    // would not pass.
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
#endif
}

TEST(PendingOutput, UncommittedFileIsRemovedUnlessKept) {
    ScratchDir dir;
    std::string problem, dropped, kept;
    {
        CPendingOutput pending(dir.File("a.swd"));
        ASSERT_TRUE(pending.Create(problem)) << problem;
        // The path is copied out because it is needed after the object is gone.
        dropped = pending.Path();
        EXPECT_TRUE(FileExists(dropped));
    }
    EXPECT_FALSE(FileExists(dropped));
    {
        CPendingOutput pending(dir.File("b.swd"));
        ASSERT_TRUE(pending.Create(problem)) << problem;
        kept = pending.Path();
        // Keep only stops the removal: the file stays under its pending name, and b.swd does not
        // appear.
        pending.Keep();
    }
    EXPECT_TRUE(FileExists(kept));
    EXPECT_FALSE(FileExists(dir.File("a.swd")));
    EXPECT_FALSE(FileExists(dir.File("b.swd")));
}

TEST(PendingOutput, DirectoryThatTakesNoFilesIsNamed) {
    ScratchDir dir;
    // A regular file stands where the path needs a directory, so creation fails for any user, even
    // one whom directory permissions do not stop.
    WriteFile(dir.File("file"), "");
    CPendingOutput pending(dir.File("file/out.swd"));
    std::string problem;
    EXPECT_FALSE(pending.Create(problem));
    EXPECT_NE(problem.find("cannot create a file in " + dir.File("file/")), std::string::npos) << problem;
}

} // namespace
