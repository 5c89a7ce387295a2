// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "FileSizeLimit.h"
#include "SaveFixture.h"

namespace lcd::testing {
namespace {

using SaveFileTest = SaveTest;

// The second save replaces a short file with a 300,000-byte one. The folder then lists only the
// target, so no temporary file stayed behind.
TEST_P(SaveFileTest, WritesTheWholeContentAndReplacesAnEarlierFile) {
    const std::string path = folder / "out.txt";
    SaveFileAtomically(path, "first", GetParam());
    SaveFileAtomically(path, std::string(300'000, 'x'), GetParam());
    EXPECT_EQ(Read(path), std::string(300'000, 'x'));
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"out.txt"});
}

// The longest name a folder entry may have (NAME_MAX): the temporary file's name must not grow from it.
TEST_P(SaveFileTest, ANameOfTheLongestLengthIsSavedAndReplaced) {
    // The 251 characters plus the four of .vcd make exactly 255, so a temporary name built by
    // lengthening the target's would be refused.
    const std::string name = std::string(251, 'n') + ".vcd";
    ASSERT_EQ(name.size(), 255u);
    const std::string path = folder / name;
    EXPECT_EQ(Message(path, "first"), "");
    EXPECT_EQ(Message(path, "second"), "");
    EXPECT_EQ(Read(path), "second");
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{name});
}

// A disk that fills up mid-write, played by the file size limit: the kernel refuses the write past it
// just as it would on a full file system.
TEST_P(SaveFileTest, AFailedWriteLeavesTheEarlierFileAndNoTemporaryOne) {
    const std::string path = folder / "trace.vcd";
    SaveFileAtomically(path, "the earlier trace", GetParam());
    std::string message;
    {
        // The limit holds only inside this block, so the reads and saves after it run unlimited.
        // Active must hold, or the large write would succeed and prove nothing.
        FileSizeLimit limit(100'000);
        ASSERT_TRUE(limit.Active());
        message = Message(path, std::string(200'000, 'y'));
    }

    EXPECT_NE(message.find("'" + path + "'"), std::string::npos) << message;
    // File too large is the system's text for EFBIG, the error a write past the limit gets.
    EXPECT_NE(message.find("File too large"), std::string::npos) << message;
    EXPECT_EQ(Read(path), "the earlier trace");
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"trace.vcd"});
}

TEST_P(SaveFileTest, AContentWriterThatThrowsLeavesNothingNewAndPassesItsErrorOn) {
    const std::string earlier = folder / "earlier.png";
    SaveFileAtomically(earlier, "the earlier picture", GetParam());
    // The same failing writer is tried over an existing file and over a new name. It has already
    // written 100,000 bytes when it throws, and the same runtime_error, with its text unchanged,
    // must reach the caller.
    for (const std::string& path : {earlier, (folder / "image.png").string()}) {
        try {
            SaveFileAtomically(
                path,
                [](std::ostream& out) {
                    out << std::string(100'000, 'h');
                    throw std::runtime_error("encoder failed");
                },
                GetParam());
            // Reached only when the save returned instead of throwing.
            ADD_FAILURE() << "the save of " << path << " did not fail";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "encoder failed");
        }
    }
    EXPECT_EQ(Read(earlier), "the earlier picture");
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"earlier.png"});
}

TEST_P(SaveFileTest, RefusesWhatCannotBeWrittenAndSaysWhy) {
    fs::create_directory(folder / "a-folder");
    scratch.Fifo("a-pipe");
    struct Row {
        std::string path;
        std::string reason;
    };
    // Each row must fail before anything is written. A folder with or without a trailing slash, a
    // named pipe and a character device are not regular files. A missing parent, a missing folder
    // written with a slash and the empty path all fail as missing.
    const Row rows[] = {
        {(folder / "a-folder").string(), "not a regular file"},
        {(folder / "a-folder").string() + "/", "not a regular file"},
        {(folder / "a-pipe").string(), "not a regular file"},
        {"/dev/null", "not a regular file"},
        {(folder / "missing" / "out.png").string(), "No such file or directory"},
        {(folder / "missing").string() + "/", "No such file or directory"},
        {"", "No such file or directory"},
    };
    for (const Row& row : rows) {
        const std::string message = Message(row.path, "content");
        EXPECT_NE(message.find("Could not save '" + row.path + "': "), std::string::npos)
            << row.path << ": " << message;
        EXPECT_NE(message.find(row.reason), std::string::npos) << row.path << ": " << message;
    }
    // The device and the pipe keep their kinds, so no save replaced them with a regular file.
    EXPECT_TRUE(S_ISCHR(StatusOf("/dev/null").st_mode));
    EXPECT_TRUE(S_ISFIFO(StatusOf(folder / "a-pipe").st_mode));
    EXPECT_TRUE(fs::is_empty(folder / "a-folder"));
    EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"a-folder", "a-pipe"}));
}

// A name made to erase the terminal line its error is shown on, with a byte that is not UTF-8.
TEST_P(SaveFileTest, TheMessageShowsAHostileNameWithoutItsControlCharacters) {
    // The folder with the hostile name does not exist, so the save fails and its message must show
    // the path.
    const std::string path = folder / "a\r\x1B[2Kb\xFF" / "out.png";
    const std::string message = Message(path, "content");
    // Carriage return and escape each appear as the three-byte sequence given here, and the
    // invalid byte appears as the text backslash-x-F-F.
    EXPECT_NE(message.find("'" + folder.string() + "/a\xE2\x90\x8D\xE2\x90\x9B[2Kb\\xFF/out.png'"),
              std::string::npos)
        << message;
    // None of the raw bytes may remain anywhere in the message.
    EXPECT_EQ(message.find_first_of("\r\x1B\xFF"), std::string::npos) << message;
}

// Every test runs once with each kind of temporary file, and TemporaryName gives each run its
// name.
INSTANTIATE_TEST_SUITE_P(Temporaries, SaveFileTest, BothTemporaries, TemporaryName);

}  // namespace
}  // namespace lcd::testing
