// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The bus transactions a module latches: one per falling edge of E that reaches at least one controller.
// They are what "the module received" means when two recordings of the same command are compared: a
// stray write that moves E, or a byte latched at the port's opening, shows up as an extra transaction.

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace lcd {

// The module's control pins as this witness decodes them from the port's control register, on its own:
// bits 0 (nStrobe), 1 (nAutoFeed) and 3 (nSelectIn) are inverted at the connector, bit 2 (nInit) is not.
struct ControlPins {
    bool e;    // enable, pin 1
    bool di;   // high = data, low = instruction, pin 17
    bool cs1;  // left controller, pin 14
    bool cs2;  // right controller, pin 16

    static constexpr ControlPins FromControl(std::uint8_t control) {
        return ControlPins{(control & 0x01) == 0, (control & 0x08) == 0, (control & 0x02) == 0,
                           (control & 0x04) != 0};
    }
    friend constexpr bool operator==(ControlPins, ControlPins) = default;
};

struct Transaction {
    bool left;   // CS1 high at the edge
    bool right;  // CS2 high at the edge
    bool data;   // D/I high: display data; low: an instruction
    std::uint8_t byte;
    friend bool operator==(const Transaction&, const Transaction&) = default;
};

// One line, as the check's transaction files hold them: "left+right instruction 0x3f".
std::string FormatTransaction(const Transaction& transaction);

// Follows the pins and collects the transactions.
class TransactionDecoder {
  public:
    TransactionDecoder(ControlPins pins, std::uint8_t data) : pins_(pins), data_(data) {}

    // New levels, all at once: the data lines and pins as they stand after one register write.
    void Apply(ControlPins pins, std::uint8_t data);

    ControlPins Pins() const { return pins_; }
    const std::vector<Transaction>& Transactions() const { return transactions_; }

  private:
    ControlPins pins_;
    std::uint8_t data_;
    std::vector<Transaction> transactions_;
};

// The transactions in a value change dump of the module's pins as the bus recorder writes it (signals D,
// E, DI, CS1, CS2; D0-D7 are ignored). The recorder writes one write's changes together: a data write
// changes D, a control write changes E, DI, CS1, CS2 at once, so consecutive control-pin changes are taken
// as one write until a pin changes a second time, D changes, or time advances. Throws std::runtime_error on
// a dump it cannot read.
std::vector<Transaction> ReadVcdTransactions(std::istream& in);

}  // namespace lcd
