// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "ChildProcess.h"
#include "SaveFixture.h"

namespace lcd::testing {
namespace {

// Sets the process's umask while it lives (the tests of this program run one at a time in a process).
class Umask {
  public:
    explicit Umask(mode_t mask) : saved_(::umask(mask)) {}
    ~Umask() { ::umask(saved_); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

  private:
    mode_t saved_;
};

void MakeFile(const fs::path& path, const std::string& content, mode_t mode) {
    std::ofstream(path, std::ios::binary) << content;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

class SaveOwnershipTest : public SaveTest {};

struct UmaskCase {
    mode_t umask;
    unsigned mode;
};

TEST_P(SaveOwnershipTest, ANewFileGetsReadAndWriteLessTheUmask) {
    for (const UmaskCase& row : {UmaskCase{022, 0644}, UmaskCase{077, 0600}, UmaskCase{0, 0666}}) {
        const fs::path path = folder / ("umask-" + std::to_string(row.umask) + ".png");
        const Umask umask(row.umask);
        EXPECT_EQ(Message(path, "picture"), "");
        EXPECT_EQ(ModeOf(path), row.mode) << "umask " << std::oct << row.umask;
    }
}

TEST_P(SaveOwnershipTest, AReplacedFileKeepsItsPermissionBits) {
    const Umask umask(022);
    for (const unsigned mode : {0600u, 0640u, 0664u, 0444u}) {
        const fs::path path = folder / ("mode-" + std::to_string(mode) + ".vcd");
        MakeFile(path, "old", mode);
        EXPECT_EQ(Message(path, "new"), "");
        EXPECT_EQ(Read(path), "new");
        EXPECT_EQ(ModeOf(path), mode) << std::oct << mode;
    }
}

// A picture or a trace is no program: a save never leaves a file set-user-id, set-group-id or sticky.
TEST_P(SaveOwnershipTest, AReplacedFileLosesItsSetIdBits) {
    const fs::path path = folder / "tool";
    MakeFile(path, "old", 06755);
    EXPECT_EQ(Message(path, "new"), "");
    EXPECT_EQ(ModeOf(path), 0755u);
}

TEST_P(SaveOwnershipTest, RootReplacingAnotherPersonsFileKeepsItsOwnerAndGroup) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can make a file of another person to replace";
    }
    const passwd& nobody = Nobody();
    const fs::path path = folder / "theirs.png";
    MakeFile(path, "old", 0640);
    ASSERT_EQ(::chown(path.c_str(), nobody.pw_uid, nobody.pw_gid), 0);

    EXPECT_EQ(Message(path, "new"), "");

    const struct stat after = StatusOf(path);
    EXPECT_EQ(Read(path), "new");
    EXPECT_EQ(after.st_uid, nobody.pw_uid);
    EXPECT_EQ(after.st_gid, nobody.pw_gid);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
}

struct PersonCase {
    const char* name;
    unsigned mode;       // of the file root made, which the person then saves over
    std::string reason;  // "" when the save may replace it
};

std::ostream& operator<<(std::ostream& out, const PersonCase& c) {
    return out << c.name;
}

// What an ordinary person's save does to a file of root's, decided by the kernel for a real process that
// gave up root (when the tests run as someone else already, to a file of their own).
class PersonSavesTest : public ::testing::TestWithParam<std::tuple<PersonCase, Temporary>> {
  protected:
    // Saves as nobody in a child process; returns the save's error text, "" when it succeeded.
    std::string SaveAsNobody(const fs::path& path, Temporary temporary) {
        Pipe report;
        ChildProcess child([&] {
            report.CloseReadEnd();
            BecomeNobody();
            report.Write(SaveMessage(path, "the person's picture", temporary));
        });
        report.CloseWriteEnd();
        const std::string message = report.ReadAll();
        EXPECT_EQ(child.Wait(), 0) << "the child could not save as nobody";
        return message;
    }

    ScratchDirectory scratch;
    const fs::path folder = scratch.Root();
};

TEST_P(PersonSavesTest, NeverTakesOverAFileThePersonCouldNotWrite) {
    const auto& [row, temporary] = GetParam();
    if (::geteuid() != 0 && (row.mode & 0002) == 0 && (row.mode & 0200) != 0) {
        GTEST_SKIP() << "only root can make a file that its owner may write and the person may not";
    }
    // The person may write in the folder: only the file itself stands in the way.
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    const fs::path path = folder / "picture.png";
    MakeFile(path, "root's picture", row.mode);

    const std::string message = SaveAsNobody(path, temporary);

    if (row.reason.empty()) {
        EXPECT_EQ(message, "");
        EXPECT_EQ(Read(path), "the person's picture");
        EXPECT_EQ(ModeOf(path), row.mode);
    } else {
        EXPECT_EQ(message, "Could not save '" + path.string() + "': " + row.reason);
        EXPECT_EQ(Read(path), "root's picture");
        EXPECT_EQ(ModeOf(path), row.mode);
        EXPECT_EQ(StatusOf(path).st_uid, ::geteuid());
    }
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"picture.png"});
}

INSTANTIATE_TEST_SUITE_P(
    Files, PersonSavesTest,
    ::testing::Combine(::testing::Values(PersonCase{"ReadOnlyForAll", 0444, "Permission denied"},
                                         PersonCase{"WritableByItsOwnerOnly", 0644, "Permission denied"},
                                         PersonCase{"WritableByAll", 0666, ""}),
                       BothTemporaries),
    [](const auto& row) {
        return std::string(std::get<0>(row.param).name) +
               (std::get<1>(row.param) == Temporary::Named ? "Named" : "Nameless");
    });

INSTANTIATE_TEST_SUITE_P(Temporaries, SaveOwnershipTest, BothTemporaries, TemporaryName);

}  // namespace
}  // namespace lcd::testing
