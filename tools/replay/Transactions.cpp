#include "Transactions.h"

#include <map>
#include <optional>
#include <stdexcept>

namespace lcd {
namespace {

enum class Signal { Data, Enable, DataInstruction, Select1, Select2, Ignored };

Signal SignalNamed(const std::string& name) {
    static const std::map<std::string, Signal> known{{"D", Signal::Data},
                                                     {"E", Signal::Enable},
                                                     {"DI", Signal::DataInstruction},
                                                     {"CS1", Signal::Select1},
                                                     {"CS2", Signal::Select2}};
    const auto found = known.find(name);
    return found == known.end() ? Signal::Ignored : found->second;
}

// Control-pin changes of one register write, not yet applied.
struct PendingPins {
    PinLevels pins;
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

std::string Next(std::istream& in, const char* what) {
    std::string token;
    if (!(in >> token)) {
        throw std::runtime_error(std::string("the dump ends inside ") + what);
    }
    return token;
}

void SkipToEnd(std::istream& in) {
    while (Next(in, "a $ section") != "$end") {
    }
}

// "b00111111": at most eight binary digits.
std::uint8_t BusValue(const std::string& token) {
    if (token.size() < 2 || token.size() > 9 || token.find_first_not_of("01", 1) != std::string::npos) {
        throw std::runtime_error("the dump holds a bad value for D: " + token);
    }
    return static_cast<std::uint8_t>(std::stoul(token.substr(1), nullptr, 2));
}

}  // namespace

std::string FormatTransaction(const Transaction& transaction) {
    static const char* const halves[2][2] = {{"none", "right"}, {"left", "left+right"}};
    static const char* const hex = "0123456789abcdef";
    std::string text = halves[transaction.left][transaction.right];
    text += transaction.data ? " data 0x" : " instruction 0x";
    text += hex[transaction.byte >> 4];
    text += hex[transaction.byte & 0x0F];
    return text;
}

void TransactionDecoder::Apply(PinLevels pins, std::uint8_t data) {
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
    std::map<std::string, Signal> ids;
    std::string token;
    while (true) {
        token = Next(in, "the header");
        if (token == "$enddefinitions") {
            SkipToEnd(in);
            break;
        }
        if (token == "$var") {
            const std::string type = Next(in, "$var");
            const std::string width = Next(in, "$var");
            const std::string id = Next(in, "$var");
            ids[id] = SignalNamed(Next(in, "$var"));
            SkipToEnd(in);
        } else if (token[0] == '$') {
            SkipToEnd(in);
        }
    }
    for (const Signal wanted :
         {Signal::Data, Signal::Enable, Signal::DataInstruction, Signal::Select1, Signal::Select2}) {
        bool found = false;
        for (const auto& [id, signal] : ids) {
            found = found || signal == wanted;
        }
        if (!found) {
            throw std::runtime_error("the dump lacks one of the signals D, E, DI, CS1, CS2");
        }
    }

    // The levels before the first change are those of $dumpvars, so the decoder starts from them.
    std::uint8_t data = 0;
    PendingPins pending{PinLevels{}, 0};
    std::optional<TransactionDecoder> decoder;
    auto flush = [&] {
        if (decoder && pending.changed != 0) {
            decoder->Apply(pending.pins, data);
        }
        pending.changed = 0;
    };
    auto signalOf = [&](const std::string& id) {
        const auto found = ids.find(id);
        if (found == ids.end()) {
            throw std::runtime_error("the dump changes an undeclared signal '" + id + "'");
        }
        return found->second;
    };
    while (in >> token) {
        if (token == "$dumpvars" || token == "$end") {
            if (token == "$end" && !decoder) {
                decoder.emplace(pending.pins, data);
                pending.changed = 0;
            }
            continue;
        }
        if (token[0] == '$') {
            SkipToEnd(in);
        } else if (token[0] == '#') {
            flush();
        } else if (token[0] == 'b') {
            const Signal signal = signalOf(Next(in, "a vector change"));
            if (signal != Signal::Data) {
                continue;
            }
            flush();
            data = BusValue(token);
            if (decoder) {
                decoder->Apply(decoder->Pins(), data);
            }
        } else if (token[0] == '0' || token[0] == '1') {
            const Signal signal = signalOf(token.substr(1));
            if (signal == Signal::Ignored || signal == Signal::Data) {
                continue;
            }
            if (pending.Has(signal)) {
                flush();
            }
            if (pending.changed == 0 && decoder) {
                pending.pins = decoder->Pins();
            }
            pending.Set(signal, token[0] == '1');
        } else {
            throw std::runtime_error("the dump holds a token this reader does not know: " + token);
        }
    }
    flush();
    if (!decoder) {
        throw std::runtime_error("the dump has no initial values");
    }
    return decoder->Transactions();
}

}  // namespace lcd
