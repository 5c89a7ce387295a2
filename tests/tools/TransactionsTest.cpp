#include "replay/Transactions.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

namespace lcd {
namespace {

using List = std::vector<Transaction>;

TEST(Transactions, FormatNamesHalvesKindAndByte) {
    const struct {
        Transaction transaction;
        const char* text;
    } rows[] = {
        {{true, true, false, 0x3f}, "left+right instruction 0x3f"},
        {{true, false, true, 0x00}, "left data 0x00"},
        {{false, true, true, 0xa5}, "right data 0xa5"},
        {{false, false, false, 0x04}, "none instruction 0x04"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(FormatTransaction(row.transaction), row.text);
    }
}

TEST(Transactions, DecoderLatchesOnAFallingEdgeThatReachesAController) {
    // Pins as {E, DI, CS1, CS2}.
    TransactionDecoder decoder(PinLevels{true, false, true, true}, 0x04);
    decoder.Apply(PinLevels{false, false, true, true}, 0x04);    // falls: both halves, instruction 0x04
    decoder.Apply(PinLevels{false, true, true, false}, 0x04);    // no edge
    decoder.Apply(PinLevels{false, true, true, false}, 0x81);    // data lines only
    decoder.Apply(PinLevels{true, true, true, false}, 0x81);     // rises: nothing
    decoder.Apply(PinLevels{false, true, true, false}, 0x81);    // falls: left, data 0x81
    decoder.Apply(PinLevels{true, false, false, false}, 0x81);   // rises with nothing selected
    decoder.Apply(PinLevels{false, false, false, false}, 0x81);  // falls but reaches no controller
    EXPECT_EQ(decoder.Transactions(), (List{{true, true, false, 0x04}, {true, false, true, 0x81}}));
    EXPECT_FALSE(decoder.Pins().e);
}

// The form the bus recorder writes: D bus, D0-D7, E, DI, CS1, CS2.
const std::string VcdHeader =
    "$version test $end\n$comment two lines\n of comment $end\n$timescale 1 ns $end\n"
    "$scope module lcd $end\n$var wire 8 ! D [7:0] $end\n$var wire 1 c D0 $end\n"
    "$var wire 1 k E $end\n$var wire 1 l DI $end\n$var wire 1 m CS1 $end\n$var wire 1 n CS2 $end\n"
    "$upscope $end\n$enddefinitions $end\n";

List ReadVcd(const std::string& text) {
    std::istringstream in(text);
    return ReadVcdTransactions(in);
}

TEST(Transactions, FromADumpTakeEachControlWriteAsAWhole) {
    // Starts E low, instruction, left only, data 0.
    const std::string dump = VcdHeader +
                             "#0\n$dumpvars\nb00000000 !\n0c\n0k\n0l\n1m\n0n\n$end\n"
                             "#1000\n1k\n"               // E rises
                             "#1500\nb00111111 !\n1c\n"  // data 0x3f
                             "#2000\n0k\n1n\n"           // E falls as CS2 rises: both take it
                             "#3000\n1k\n1l\n0n\n"       // rises with D/I high, left only
                             "0k\n1k\n"                  // same time: falls, then rises again
                             "#4000\nb10000001 !\n"      // data while E is high
                             "#5000\n0k\n";              // falls: left, data 0x81
    EXPECT_EQ(ReadVcd(dump),
              (List{{true, true, false, 0x3f}, {true, false, true, 0x3f}, {true, false, true, 0x81}}));
}

TEST(Transactions, RefuseADumpTheyCannotRead) {
    const std::string cases[] = {
        "$var wire 1 k E $end\n$enddefinitions $end\n#0\n$dumpvars\n0k\n$end\n",   // no D, DI, CS1, CS2
        VcdHeader + "#0\n$dumpvars\nb00000000 !\n0k\n0l\n1m\n0n\n$end\n#1\n1z\n",  // undeclared signal
        VcdHeader + "#0\n$dumpvars\nb00000000 !\n0k\n0l\n1m\n0n\n$end\n#1\nx!\n",  // unknown level
        VcdHeader + "#0\n$dumpvars\nb2 !\n$end\n",                                 // not binary
        "$var wire 8 ! D [7:0] $end\n",                                            // cut short
    };
    for (const std::string& dump : cases) {
        EXPECT_THROW(ReadVcd(dump), std::runtime_error) << dump;
    }
}

}  // namespace
}  // namespace lcd
