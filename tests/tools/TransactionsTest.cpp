// SPDX-License-Identifier: GPL-3.0-or-later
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
    TransactionDecoder decoder(ControlPins{true, false, true, true}, 0x04);
    decoder.Apply(ControlPins{false, false, true, true}, 0x04);    // falls: both halves, instruction 0x04
    decoder.Apply(ControlPins{false, true, true, false}, 0x04);    // no edge
    decoder.Apply(ControlPins{false, true, true, false}, 0x81);    // data lines only
    decoder.Apply(ControlPins{true, true, true, false}, 0x81);     // rises: nothing
    decoder.Apply(ControlPins{false, true, true, false}, 0x81);    // falls: left, data 0x81
    decoder.Apply(ControlPins{true, false, false, false}, 0x81);   // rises with nothing selected
    decoder.Apply(ControlPins{false, false, false, false}, 0x81);  // falls but reaches no controller
    EXPECT_EQ(decoder.Transactions(), (List{{true, true, false, 0x04}, {true, false, true, 0x81}}));
    EXPECT_FALSE(decoder.Pins().e);
}

// The form the bus recorder writes: one-bit wires D0-D7 (c-j), E, DI, CS1, CS2 (k-n).
const std::string VcdHeader =
    "$version test $end\n$comment two lines\n of comment $end\n$timescale 1 ns $end\n"
    "$scope module lcd $end\n$var wire 1 c D0 $end\n$var wire 1 d D1 $end\n$var wire 1 e D2 $end\n"
    "$var wire 1 f D3 $end\n$var wire 1 g D4 $end\n$var wire 1 h D5 $end\n$var wire 1 i D6 $end\n"
    "$var wire 1 j D7 $end\n$var wire 1 k E $end\n$var wire 1 l DI $end\n$var wire 1 m CS1 $end\n"
    "$var wire 1 n CS2 $end\n$upscope $end\n$enddefinitions $end\n";
const std::string StartLevels = "#0\n$dumpvars\n0c\n0d\n0e\n0f\n0g\n0h\n0i\n0j\n0k\n0l\n1m\n0n\n$end\n";

List ReadVcd(const std::string& text) {
    std::istringstream in(text);
    return ReadVcdTransactions(in);
}

TEST(Transactions, FromADumpTakeEachControlWriteAsAWhole) {
    // Starts E low, instruction, left only, data 0.
    const std::string dump = VcdHeader + StartLevels +
                             "#1000\n1k\n"                      // E rises
                             "#1500\n1c\n1d\n1e\n1f\n1g\n1h\n"  // data 0x3f
                             "#2000\n0k\n1n\n"                  // E falls as CS2 rises: both take it
                             "#3000\n1k\n1l\n0n\n"              // rises with D/I high, left only
                             "0k\n1k\n"                         // same time: falls, then rises again
                             "#4000\n1j\n0d\n0e\n0f\n0g\n0h\n"  // data 0x81 while E is high
                             "#5000\n0k\n"                      // falls: left, data 0x81
                             "#6000\n0c\n0j\n1k\n"              // data 0x00, then E rises, at once
                             "#7000\n0k\n";                     // falls: left, data 0x00
    EXPECT_EQ(ReadVcd(dump), (List{{true, true, false, 0x3f},
                                   {true, false, true, 0x3f},
                                   {true, false, true, 0x81},
                                   {true, false, true, 0x00}}));
}

TEST(Transactions, RefuseADumpTheyCannotRead) {
    const std::string cases[] = {
        "$var wire 1 k E $end\n$enddefinitions $end\n#0\n$dumpvars\n0k\n$end\n",  // no data lines, DI, CS1,
                                                                                  // CS2
        VcdHeader + StartLevels + "#1\n1z\n",                                     // undeclared signal
        VcdHeader + StartLevels + "#1\nxk\n",                                     // unknown level
        VcdHeader + StartLevels + "#1\nb1 c\n",  // a vector on a one-bit wire
        "$var wire 1 c D0 $end\n",               // cut short
    };
    for (const std::string& dump : cases) {
        EXPECT_THROW(ReadVcd(dump), std::runtime_error) << dump;
    }
}

}  // namespace
}  // namespace lcd
