#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "FileSizeLimit.h"
#include "ScratchDirectory.h"
#include "files/SaveFile.h"

namespace lcd::testing {
namespace {

namespace fs = std::filesystem;

class SaveFileTest : public ::testing::Test {
  protected:
    std::string Read(const fs::path& path) const {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // Every name in the folder, so a test sees a temporary file left behind.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string MessageOf(const std::string& path, std::string_view content) const {
        try {
            SaveFileAtomically(path, content);
        } catch (const std::runtime_error& error) {
            return error.what();
        }
        return "";
    }

    ScratchDirectory scratch;
    const fs::path folder = scratch.Root();
};

TEST_F(SaveFileTest, WritesTheWholeContentAndReplacesAnEarlierFile) {
    const std::string path = folder / "out.txt";
    SaveFileAtomically(path, "first");
    SaveFileAtomically(path, std::string(300'000, 'x'));
    EXPECT_EQ(Read(path), std::string(300'000, 'x'));
    EXPECT_EQ(Names(), std::vector<std::string>{"out.txt"});
}

// A disk that fills up mid-write, played by the file size limit: the kernel refuses the write past it
// just as it would on a full file system.
TEST_F(SaveFileTest, AFailedWriteLeavesTheEarlierFileAndNoTemporaryOne) {
    const std::string path = folder / "trace.vcd";
    SaveFileAtomically(path, "the earlier trace");
    std::string message;
    {
        FileSizeLimit limit(100'000);
        ASSERT_TRUE(limit.Active());
        message = MessageOf(path, std::string(200'000, 'y'));
    }

    EXPECT_NE(message.find("'" + path + "'"), std::string::npos) << message;
    EXPECT_NE(message.find("File too large"), std::string::npos) << message;
    EXPECT_EQ(Read(path), "the earlier trace");
    EXPECT_EQ(Names(), std::vector<std::string>{"trace.vcd"});
}

TEST_F(SaveFileTest, RefusesWhatCannotBeWrittenAndSaysWhy) {
    fs::create_directory(folder / "a-folder");
    struct Row {
        std::string path;
        std::string reason;
    };
    const Row rows[] = {
        {(folder / "a-folder").string(), "not a regular file"},
        {"/dev/null", "not a regular file"},
        {(folder / "missing" / "out.png").string(), "No such file or directory"},
    };
    for (const Row& row : rows) {
        const std::string message = MessageOf(row.path, "content");
        EXPECT_NE(message.find(row.reason), std::string::npos) << row.path << ": " << message;
    }
    struct stat status {};
    ASSERT_EQ(::stat("/dev/null", &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
    EXPECT_EQ(Names(), std::vector<std::string>{"a-folder"});
}

TEST_F(SaveFileTest, AContentWriterThatThrowsLeavesNothing) {
    const std::string path = folder / "image.png";
    EXPECT_THROW(SaveFileAtomically(path,
                                    [](std::ostream& out) {
                                        out << "half";
                                        throw std::runtime_error("encoder failed");
                                    }),
                 std::runtime_error);
    EXPECT_TRUE(Names().empty());
}

}  // namespace
}  // namespace lcd::testing
