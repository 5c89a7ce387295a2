#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ModuleDriver.h"
#include "OutsideProgram.h"
#include "ScratchDirectory.h"
#include "module/BusRecorder.h"

namespace lcd::testing {
namespace {

// What the module takes at one falling edge of E.
struct Latched {
    int byte;
    int di;
    int cs1;
    int cs2;
    friend bool operator==(const Latched&, const Latched&) = default;
};

std::ostream& operator<<(std::ostream& out, const Latched& l) {
    return out << "byte " << l.byte << " DI " << l.di << " CS1 " << l.cs1 << " CS2 " << l.cs2;
}

// Instructions and data to each controller, both and neither, and bytes whose bits tell D0 from D7.
void SendTransactions(ModuleDriver& driver) {
    driver.Instruction(0x3F, Left);
    driver.Instruction(0xBA, Right);
    driver.DataByte(0xA5, Left);
    driver.DataByte(0x01, Right);
    driver.DataByte(0x80, Both);
    driver.Instruction(0xC5, Both);
    driver.DataByte(0xFF, Neither);
    driver.DataByte(0x00, Left);
    driver.Instruction(0x47, Neither);
}

// The same, as the levels at each falling edge, written out from the pin wiring by hand: DI is high for
// data, CS1 high selects the left controller and CS2 high the right one.
const std::vector<Latched> Expected = {
    {0x3F, 0, 1, 0}, {0xBA, 0, 0, 1}, {0xA5, 1, 1, 0}, {0x01, 1, 0, 1}, {0x80, 1, 1, 1},
    {0xC5, 0, 1, 1}, {0xFF, 1, 0, 0}, {0x00, 1, 1, 0}, {0x47, 0, 0, 0},
};

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Words of each decoder instance by the sample at which the word was latched, from lines such as
// "3000-8000 parallel-1: 3f".
std::map<std::string, std::map<long, int>> ReadWords(const std::string& output) {
    std::map<std::string, std::map<long, int>> words;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        long start = 0;
        long end = 0;
        char instance[32] = {};
        unsigned value = 0;
        if (std::sscanf(line.c_str(), "%ld-%ld %31[^:]: %x", &start, &end, instance, &value) == 4) {
            words[instance][start] = static_cast<int>(value);
        }
    }
    return words;
}

class SigrokTrace : public ::testing::Test {
  protected:
    ScratchDirectory scratch;
    const std::filesystem::path directory = scratch.Root();
};

TEST_F(SigrokTrace, ParallelDecoderOnTheFallingEdgeOfEReadsEveryTransaction) {
    ASSERT_TRUE(OnPath("sigrok-cli")) << MissingProgram("sigrok-cli", "sigrok-cli");
    BusRecorder recorder;
    ModuleDriver driver(recorder);
    driver.now = 1'000'000;
    SendTransactions(driver);
    const std::filesystem::path trace = directory / "trace.vcd";
    const std::filesystem::path decoded = directory / "decoded.txt";
    recorder.SaveVcd(trace.string());

    // One decoder for the data lines, one for DI, CS1 and CS2: the parallel decoder takes eight lines.
    // Output is line-buffered because Debian's sigrok-cli 0.7.2 aborts in Python's finalisation after
    // its output is complete (a reference-count fault in libsigrokdecode); its exit status is therefore
    // allowed to be that abort, and the decoded words are what is judged.
    const std::string command =
        "stdbuf -oL sigrok-cli -i '" + trace.string() +
        "' -I vcd --protocol-decoder-samplenum"
        " -P parallel:clk=E:d0=D0:d1=D1:d2=D2:d3=D3:d4=D4:d5=D5:d6=D6:d7=D7:clock_edge=falling"
        " -P parallel:clk=E:d0=DI:d1=CS1:d2=CS2:clock_edge=falling > '" +
        decoded.string() + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) ? WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 128 + SIGABRT
                                  : WTERMSIG(status) == SIGABRT)
        << "sigrok-cli failed with status " << status;

    const auto words = ReadWords(ReadFile(decoded));
    ASSERT_EQ(words.size(), 2u) << ReadFile(decoded);
    const std::map<long, int>& bytes = words.at("parallel-1");
    const std::map<long, int>& control = words.at("parallel-2");
    // The decoder reports a word when the next clock edge comes, so the last falling edge has none.
    ASSERT_EQ(bytes.size(), Expected.size() - 1) << ReadFile(decoded);
    ASSERT_EQ(control.size(), Expected.size() - 1) << ReadFile(decoded);
    std::vector<Latched> seen;
    for (const auto& [sample, byte] : bytes) {
        ASSERT_EQ(control.count(sample), 1u) << "no DI/CS word latched at sample " << sample;
        const int pins = control.at(sample);
        seen.push_back({byte, pins & 1, (pins >> 1) & 1, (pins >> 2) & 1});
    }
    EXPECT_EQ(seen, std::vector<Latched>(Expected.begin(), Expected.end() - 1));
}

}  // namespace
}  // namespace lcd::testing
