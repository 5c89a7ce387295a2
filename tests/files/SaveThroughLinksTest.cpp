// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "SaveFixture.h"

namespace lcd::testing {
namespace {

// A small tree of files and links in the scratch folder. "{root}" in a link's text stands for the scratch
// folder, for links that name their target by an absolute path.
struct Tree {
    std::vector<std::string> folders;
    std::vector<std::pair<std::string, std::string>> links;  // name, text
    std::map<std::string, std::string> files;                // name, content
};

// A chain of `count` links, "l1" to "l`count`", the last pointing at `end`.
std::vector<std::pair<std::string, std::string>> ChainOfLinks(int count, const std::string& end) {
    std::vector<std::pair<std::string, std::string>> links;
    for (int i = 1; i <= count; ++i) {
        links.emplace_back("l" + std::to_string(i), i == count ? end : "l" + std::to_string(i + 1));
    }
    return links;
}

class LinkTreeTest {
  protected:
    std::string WithRoot(std::string text) const {
        const std::size_t at = text.find("{root}");
        return at == std::string::npos ? text : text.replace(at, 6, scratch.Root());
    }
    void Build(const Tree& tree) const {
        for (const std::string& name : tree.folders) {
            fs::create_directory(folder / name);
        }
        for (const auto& [name, text] : tree.links) {
            fs::create_symlink(WithRoot(text), folder / name);
        }
        for (const auto& [name, content] : tree.files) {
            scratch.Write(name, std::vector<std::uint8_t>(content.begin(), content.end()));
        }
    }
    // Every link still a link with its text, every file but `changed` with its content.
    void ExpectUnchangedBut(const Tree& tree, const std::string& changed) const {
        for (const auto& [name, text] : tree.links) {
            ASSERT_TRUE(fs::is_symlink(fs::symlink_status(folder / name))) << name << " is no longer a link";
            EXPECT_EQ(fs::read_symlink(folder / name).string(), WithRoot(text)) << name;
        }
        for (const auto& [name, content] : tree.files) {
            if (name != changed) {
                EXPECT_EQ(Read(folder / name), content) << name;
            }
        }
    }

    ScratchDirectory scratch;
    const fs::path folder = scratch.Root();
};

struct WriteThroughCase {
    const char* name;
    Tree tree;
    std::string saved;    // the path given to the save
    std::string written;  // the file that must hold the content afterwards
};

std::ostream& operator<<(std::ostream& out, const WriteThroughCase& c) {
    return out << c.name;
}

class WriteThroughTest : public LinkTreeTest, public ::testing::TestWithParam<WriteThroughCase> {};

TEST_P(WriteThroughTest, TheFileAtTheEndOfTheLinksGetsTheContentAndTheLinksStay) {
    const WriteThroughCase& row = GetParam();
    Build(row.tree);
    EXPECT_EQ(SaveMessage(scratch.Path(row.saved), "new picture"), "");
    EXPECT_EQ(Read(folder / row.written), "new picture");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / row.written)));
    ExpectUnchangedBut(row.tree, row.written);
}

const std::string LongName = std::string(251, 'l') + ".png";
const std::string LongTarget = std::string(251, 't') + ".png";

INSTANTIATE_TEST_SUITE_P(
    Links, WriteThroughTest,
    ::testing::Values(
        WriteThroughCase{"LinkToAFile",
                         {{}, {{"link.png", "target.png"}}, {{"target.png", "old"}}},
                         "link.png",
                         "target.png"},
        // As a shell's ">" does: the link was made to point at the file, so the file is made.
        WriteThroughCase{"DanglingLinkCreatesItsTarget",
                         {{}, {{"link.png", "created.png"}}, {}},
                         "link.png",
                         "created.png"},
        WriteThroughCase{"ChainOfLinks",
                         {{}, {{"a.png", "b.png"}, {"b.png", "c.png"}}, {{"c.png", "old"}}},
                         "a.png",
                         "c.png"},
        // A relative text is taken from the link's own folder, not from where the program runs.
        WriteThroughCase{
            "RelativeLinkInAnotherFolder",
            {{"sub", "data"}, {{"sub/link.vcd", "../data/trace.vcd"}}, {{"data/trace.vcd", "old"}}},
            "sub/link.vcd",
            "data/trace.vcd"},
        WriteThroughCase{"AbsoluteDanglingLink",
                         {{"data"}, {{"link.vcd", "{root}/data/trace.vcd"}}, {}},
                         "link.vcd",
                         "data/trace.vcd"},
        WriteThroughCase{"LinkInALinkedFolder",
                         {{"real"}, {{"alias", "real"}, {"real/link.png", "picture.png"}}, {}},
                         "alias/link.png",
                         "real/picture.png"},
        // The kernel follows at most 40 links in one lookup; a save follows as many.
        WriteThroughCase{
            "FortyLinks", {{}, ChainOfLinks(40, "end.png"), {{"end.png", "old"}}}, "l1", "end.png"},
        WriteThroughCase{
            "LongestNames", {{}, {{LongName, LongTarget}}, {{LongTarget, "old"}}}, LongName, LongTarget}),
    [](const ::testing::TestParamInfo<WriteThroughCase>& row) { return std::string(row.param.name); });

struct RefusedLinkCase {
    const char* name;
    Tree tree;
    std::string saved;
    std::string reason;
    std::string leadsTo;  // the end of the links the message names, "" when it names none
};

std::ostream& operator<<(std::ostream& out, const RefusedLinkCase& c) {
    return out << c.name;
}

class RefusedLinkTest : public LinkTreeTest, public ::testing::TestWithParam<RefusedLinkCase> {};

TEST_P(RefusedLinkTest, NothingChangesAndTheMessageSaysWhy) {
    const RefusedLinkCase& row = GetParam();
    Build(row.tree);
    const std::vector<std::string> before = NamesIn(folder);
    const std::string path = scratch.Path(row.saved);

    const std::string message = SaveMessage(path, "new picture");

    EXPECT_NE(message.find("Could not save '" + path + "'"), std::string::npos) << message;
    EXPECT_NE(message.find(row.reason), std::string::npos) << message;
    if (!row.leadsTo.empty()) {
        EXPECT_NE(message.find("(which links to '" + WithRoot(row.leadsTo) + "')"), std::string::npos)
            << message;
    }
    ExpectUnchangedBut(row.tree, "");
    EXPECT_EQ(NamesIn(folder), before);
    EXPECT_TRUE(S_ISCHR(StatusOf("/dev/null").st_mode));
}

INSTANTIATE_TEST_SUITE_P(
    Links, RefusedLinkTest,
    ::testing::Values(
        RefusedLinkCase{"LinkToAFolder",
                        {{"folder"}, {{"link.png", "folder"}}, {}},
                        "link.png",
                        "not a regular file",
                        ""},
        RefusedLinkCase{"LinkToTheNullDevice",
                        {{}, {{"link.png", "/dev/null"}}, {}},
                        "link.png",
                        "not a regular file",
                        ""},
        RefusedLinkCase{"LoopOfTwo",
                        {{}, {{"a.png", "b.png"}, {"b.png", "a.png"}}, {}},
                        "a.png",
                        "Too many levels of symbolic links",
                        ""},
        RefusedLinkCase{
            "LinkToItself", {{}, {{"a.png", "a.png"}}, {}}, "a.png", "Too many levels of symbolic links", ""},
        RefusedLinkCase{"FortyOneLinks",
                        {{}, ChainOfLinks(41, "end.png"), {{"end.png", "old"}}},
                        "l1",
                        "Too many levels of symbolic links",
                        ""},
        RefusedLinkCase{"LinkIntoAMissingFolder",
                        {{}, {{"link.png", "missing/out.png"}}, {}},
                        "link.png",
                        "No such file or directory",
                        "{root}/missing/out.png"},
        RefusedLinkCase{"LinkToAFolderName",
                        {{}, {{"link.png", "later/"}}, {}},
                        "link.png",
                        "No such file or directory",
                        "{root}/later/"}),
    [](const ::testing::TestParamInfo<RefusedLinkCase>& row) { return std::string(row.param.name); });

class StandardOutputTest : public LinkTreeTest, public ::testing::Test {};

// A named pipe with no reader: opening it to write would wait for ever, so reaching the assertions at all
// shows it was never opened.
TEST_F(StandardOutputTest, ALinkToANamedPipeIsRefusedWithoutWaiting) {
    scratch.Fifo("pipe.vcd");
    fs::create_symlink("pipe.vcd", folder / "link.vcd");
    const std::string message = SaveMessage(scratch.Path("link.vcd"), "trace");
    EXPECT_NE(message.find("not a regular file"), std::string::npos) << message;
    EXPECT_TRUE(S_ISFIFO(StatusOf(folder / "pipe.vcd").st_mode));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder / "link.vcd")));
}

// /dev/stdout is a link to /proc/self/fd/1, whose text for a pipe ("pipe:[123]") names no file at all.
TEST_F(StandardOutputTest, AnOutputThatIsAPipeIsRefused) {
    Pipe output;
    fs::create_symlink("/proc/self/fd/" + std::to_string(output.WriteEnd()), folder / "stdout");
    const std::string message = SaveMessage(scratch.Path("stdout"), "picture");
    EXPECT_NE(message.find("not a regular file"), std::string::npos) << message;
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"stdout"});
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder / "stdout")));
}

// As "lcdctl --image /dev/stdout init > out.png": the file the output goes to gets the picture.
TEST_F(StandardOutputTest, AnOutputRedirectedToAFileIsWrittenThrough) {
    const int redirected =
        ::open(scratch.Path("out.png").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(redirected, 0);
    fs::create_symlink("/proc/self/fd/" + std::to_string(redirected), folder / "stdout");
    const std::string message = SaveMessage(scratch.Path("stdout"), "picture");
    ::close(redirected);
    EXPECT_EQ(message, "");
    EXPECT_EQ(Read(folder / "out.png"), "picture");
    EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"out.png", "stdout"}));
}

}  // namespace
}  // namespace lcd::testing
