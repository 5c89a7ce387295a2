// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace lcd::testing {

// How a hand-made trace carries the chip selects.
enum class Selects { ActiveHigh, ActiveLow, None };

// One bus cycle: the controllers it selects, D/I and the byte, and when (in ns) the select and D/I lines
// change, the data lines change, E rises and E falls.
struct Cycle {
    bool left;
    bool right;
    bool data;
    std::uint8_t byte;
    std::int64_t addressAt;
    std::int64_t dataAt;
    std::int64_t riseAt;
    std::int64_t fallAt;
};

// The k-th of a row of cycles 2 us apart whose every time is well clear of the controller's minimums.
inline Cycle Relaxed(int k, bool left, bool right, bool data, std::uint8_t byte) {
    const std::int64_t t = 1000 + std::int64_t{k} * 2000;
    return Cycle{left, right, data, byte, t, t + 100, t + 500, t + 1000};
}

// The module's pins over time, written by hand and saved as a value change dump (1 ns a step) or as raw
// samples, independently of the program's own trace writer.
class HandTrace {
  public:
    // Wires: 0-7 the data lines, then E, DI, CS1, CS2.
    static constexpr int E = 8;
    static constexpr int DI = 9;
    static constexpr int CS1 = 10;
    static constexpr int CS2 = 11;

    // Starts from E low, an instruction, the left controller selected, the data lines low.
    explicit HandTrace(Selects selects) : selects_(selects) {
        initial_.fill(false);
        initial_[CS1] = Level(true);
        initial_[CS2] = Level(false);
    }

    void Add(const Cycle& cycle) {
        AddressLines(cycle.addressAt, cycle.left, cycle.right, cycle.data);
        DataLines(cycle.dataAt, cycle.byte);
        changes_.push_back({cycle.riseAt, E, true});
        changes_.push_back({cycle.fallAt, E, false});
    }

    // Every line but E set at one time, after whatever else changes then.
    void Lines(std::int64_t at, bool left, bool right, bool data, std::uint8_t byte) {
        AddressLines(at, left, right, data);
        DataLines(at, byte);
    }

    // Ends 1 us after the last change, so that a reader which makes samples up to each time mark keeps
    // the last levels.
    std::string Vcd() const {
        std::string text = "$timescale 1 ns $end\n$scope module lcd $end\n";
        for (int wire = 0; wire < WireCount(); ++wire) {
            text += "$var wire 1 " + Id(wire) + " " + Name(wire) + " $end\n";
        }
        text += "$upscope $end\n$enddefinitions $end\n#0\n$dumpvars\n";
        std::array<bool, 12> levels = initial_;
        for (int wire = 0; wire < WireCount(); ++wire) {
            text += (levels[static_cast<std::size_t>(wire)] ? "1" : "0") + Id(wire) + "\n";
        }
        text += "$end\n";
        std::int64_t time = 0;
        for (const Change& change : Sorted()) {
            if (change.wire >= WireCount() || levels[static_cast<std::size_t>(change.wire)] == change.level) {
                continue;
            }
            if (change.time != time) {
                time = change.time;
                text += "#" + std::to_string(time) + "\n";
            }
            levels[static_cast<std::size_t>(change.wire)] = change.level;
            text += (change.level ? "1" : "0") + Id(change.wire) + "\n";
        }
        return text + "#" + std::to_string(time + 1000) + "\n";
    }

    // Two bytes a sample, little-endian, bit n the wire n, one sample every nsPerSample from time 0 to
    // 1 us after the last change.
    std::vector<std::uint8_t> Samples(std::int64_t nsPerSample) const {
        const std::vector<Change> changes = Sorted();
        const std::int64_t end = (changes.empty() ? 0 : changes.back().time) + 1000;
        std::array<bool, 12> levels = initial_;
        std::vector<std::uint8_t> samples;
        std::size_t next = 0;
        for (std::int64_t time = 0; time <= end; time += nsPerSample) {
            for (; next < changes.size() && changes[next].time <= time; ++next) {
                levels[static_cast<std::size_t>(changes[next].wire)] = changes[next].level;
            }
            unsigned word = 0;
            for (int wire = 0; wire < WireCount(); ++wire) {
                word |= levels[static_cast<std::size_t>(wire)] ? 1u << wire : 0u;
            }
            samples.push_back(static_cast<std::uint8_t>(word & 0xFF));
            samples.push_back(static_cast<std::uint8_t>(word >> 8));
        }
        return samples;
    }

  private:
    struct Change {
        std::int64_t time;
        int wire;
        bool level;
    };

    void AddressLines(std::int64_t at, bool left, bool right, bool data) {
        changes_.push_back({at, DI, data});
        changes_.push_back({at, CS1, Level(left)});
        changes_.push_back({at, CS2, Level(right)});
    }
    void DataLines(std::int64_t at, std::uint8_t byte) {
        for (int bit = 0; bit < 8; ++bit) {
            changes_.push_back({at, bit, ((byte >> bit) & 1) != 0});
        }
    }

    bool Level(bool selected) const { return selects_ == Selects::ActiveLow ? !selected : selected; }
    int WireCount() const { return selects_ == Selects::None ? 10 : 12; }
    static std::string Id(int wire) { return std::string(1, static_cast<char>('a' + wire)); }
    static std::string Name(int wire) {
        static const char* const names[] = {"D0", "D1", "D2", "D3", "D4",  "D5",
                                            "D6", "D7", "E",  "DI", "CS1", "CS2"};
        return names[wire];
    }
    std::vector<Change> Sorted() const {
        std::vector<Change> sorted = changes_;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const Change& a, const Change& b) { return a.time < b.time; });
        return sorted;
    }

    Selects selects_;
    std::array<bool, 12> initial_{};
    std::vector<Change> changes_;
};

}  // namespace lcd::testing
