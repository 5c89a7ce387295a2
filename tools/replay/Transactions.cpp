// SPDX-License-Identifier: GPL-3.0-or-later
#include "Transactions.h"

#include <map>
#include <optional>
#include <stdexcept>

namespace lcd {
namespace {

// The order matters: a signal's position is its bit in PendingPins::changed and, plus 8, in the
// declared mask of ReadVcdTransactions. Enable through Select2 give bits 9 to 12.
enum class Signal { DataBit, Enable, DataInstruction, Select1, Select2, Ignored };

struct Wire {
    Signal signal = Signal::Ignored;
    int bit = 0;  // for a data line, which one
};

Wire WireNamed(const std::string& name) {
    static const std::map<std::string, Signal> control{{"E", Signal::Enable},
                                                       {"DI", Signal::DataInstruction},
                                                       {"CS1", Signal::Select1},
                                                       {"CS2", Signal::Select2}};
    // Only the exact names D0 to D7 are data lines; any other name not in the map is Ignored.
    if (name.size() == 2 && name[0] == 'D' && name[1] >= '0' && name[1] <= '7') {
        return Wire{Signal::DataBit, name[1] - '0'};
    }
    const auto found = control.find(name);
    return found == control.end() ? Wire{} : Wire{found->second, 0};
}

// Control-pin changes of one register write, not yet applied.
struct PendingPins {
    ControlPins pins;
    unsigned changed = 0;  // bit per Signal

    bool Has(Signal signal) const { return (changed >> static_cast<unsigned>(signal)) & 1u; }
    void Set(Signal signal, bool level) {
        changed |= 1u << static_cast<unsigned>(signal);
        switch (signal) {
            case Signal::Enable:
                pins.e = level;
                break;
            case Signal::DataInstruction:
                pins.di = level;
                break;
            case Signal::Select1:
                pins.cs1 = level;
                break;
            case Signal::Select2:
                pins.cs2 = level;
                break;
            default:
                break;
        }
    }
};

// Data-line changes of one register write, not yet applied.
struct PendingData {
    std::uint8_t value = 0;
    unsigned changed = 0;  // bit per data line

    void Set(int bit, bool level) {
        // The changed bit marks which lines this write moved, while value keeps every line's level
        // across writes.
        changed |= 1u << bit;
        value = static_cast<std::uint8_t>(level ? value | (1u << bit) : value & ~(1u << bit));
    }
};

std::string Next(std::istream& in, const char* what) {
    std::string token;
    if (!(in >> token)) {
        throw std::runtime_error(std::string("the dump ends inside ") + what);
    }
    return token;
}

// This consumes tokens through "$end"; a section that never closes makes Next throw.
void SkipToEnd(std::istream& in) {
    while (Next(in, "a $ section") != "$end") {
    }
}

}  // namespace

std::string FormatTransaction(const Transaction& transaction) {
    // The table is indexed [left][right], so left false and right true reads "right".
    static const char* const halves[2][2] = {{"none", "right"}, {"left", "left+right"}};
    static const char* const hex = "0123456789abcdef";
    std::string text = halves[transaction.left][transaction.right];
    text += transaction.data ? " data 0x" : " instruction 0x";
    text += hex[transaction.byte >> 4];
    text += hex[transaction.byte & 0x0F];
    return text;
}

void TransactionDecoder::Apply(ControlPins pins, std::uint8_t data) {
    // A transaction needs E high before this write and low after it, with at least one select
    // high. It takes D/I, the selects and the data as they stand after the write.
    const bool falling = pins_.e && !pins.e;
    // The controllers take D/I, the selects and the data lines as they stand at the edge, which is after
    // the write that made it.
    if (falling && (pins.cs1 || pins.cs2)) {
        transactions_.push_back(Transaction{pins.cs1, pins.cs2, pins.di, data});
    }
    pins_ = pins;
    data_ = data;
}

std::vector<Transaction> ReadVcdTransactions(std::istream& in) {
    std::map<std::string, Wire> ids;
    std::string token;
    while (true) {
        token = Next(in, "the header");
        if (token == "$enddefinitions") {
            SkipToEnd(in);
            break;
        }
        if (token == "$var") {
            Next(in, "$var");  // type
            const std::string width = Next(in, "$var");
            const std::string id = Next(in, "$var");
            const Wire wire = WireNamed(Next(in, "$var"));
            // Wider variables stay known as Ignored, so changes to them are accepted and do not
            // count as undeclared.
            ids[id] = width == "1" ? wire : Wire{};
            SkipToEnd(in);
        } else if (token[0] == '$') {
            SkipToEnd(in);
        }
    }
    unsigned declared = 0;  // bits 0-7 the data lines, 8 on the control pins
    for (const auto& [id, wire] : ids) {
        if (wire.signal == Signal::DataBit) {
            declared |= 1u << wire.bit;
        } else if (wire.signal != Signal::Ignored) {
            declared |= 1u << (8 + static_cast<unsigned>(wire.signal));
        }
    }
    // 0x1EFF is bits 0 to 7 (D0 to D7) plus bits 9 to 12 (E, DI, CS1, CS2). Duplicate names pass,
    // but a missing signal throws.
    if (declared != 0x1EFFu) {
        throw std::runtime_error("the dump lacks one of the one-bit signals D0-D7, E, DI, CS1, CS2");
    }

    // The levels before the first change are those of $dumpvars, so the decoder starts from them. The
    // changes of one time step that belong to one register write are applied together: a data write moves
    // only data lines, a control write only control pins.
    PendingData data;
    PendingPins pending{ControlPins{}, 0};
    std::optional<TransactionDecoder> decoder;
    // At most one of the two sets is pending at a flush, because the change handlers flush before
    // mixing data and pin changes. Before the decoder exists, a flush only clears the pending
    // changes.
    auto flush = [&] {
        if (decoder && pending.changed != 0) {
            decoder->Apply(pending.pins, data.value);
        }
        if (decoder && data.changed != 0) {
            decoder->Apply(decoder->Pins(), data.value);
        }
        pending.changed = 0;
        data.changed = 0;
    };
    auto wireOf = [&](const std::string& id) {
        const auto found = ids.find(id);
        if (found == ids.end()) {
            throw std::runtime_error("the dump changes an undeclared signal '" + id + "'");
        }
        return found->second;
    };
    while (in >> token) {
        if (token == "$dumpvars" || token == "$end") {
            if (token == "$end" && !decoder) {
                // The "$end" closing $dumpvars creates the decoder from the levels gathered so
                // far. Pins start all low (ControlPins{}) unless the dump sets them.
                decoder.emplace(pending.pins, data.value);
                pending.changed = 0;
                data.changed = 0;
            }
            continue;
        }
        if (token[0] == '$') {
            SkipToEnd(in);
        } else if (token[0] == '#') {
            flush();
        } else if (token[0] == 'b') {
            // A vector change is read as "b<value> <id>", and only signals recorded as Ignored may
            // take one.
            if (wireOf(Next(in, "a vector change")).signal != Signal::Ignored) {
                throw std::runtime_error("the dump gives a one-bit signal a vector value: " + token);
            }
        } else if (token[0] == '0' || token[0] == '1') {
            const Wire wire = wireOf(token.substr(1));
            const bool level = token[0] == '1';
            if (wire.signal == Signal::Ignored) {
                continue;
            }
            if (wire.signal == Signal::DataBit) {
                // A data bit arriving after pin changes, or the same data bit changing twice,
                // starts a new write.
                if (pending.changed != 0 || ((data.changed >> wire.bit) & 1u)) {
                    flush();
                }
                data.Set(wire.bit, level);
                continue;
            }
            if (data.changed != 0 || pending.Has(wire.signal)) {
                flush();
            }
            // A new control write starts from the decoder's current pins, so pins it does not
            // mention keep their level.
            if (pending.changed == 0 && decoder) {
                pending.pins = decoder->Pins();
            }
            pending.Set(wire.signal, level);
        } else {
            // Value tokens such as x or z land here and end the read.
            throw std::runtime_error("the dump holds a token this reader does not know: " + token);
        }
    }
    // The last write has no following time step, so it is applied here.
    flush();
    if (!decoder) {
        throw std::runtime_error("the dump has no initial values");
    }
    return decoder->Transactions();
}

}  // namespace lcd
