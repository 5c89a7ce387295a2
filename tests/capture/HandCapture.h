// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Captures written by hand: the levels of the module's wires from moment to moment, as a value change
// dump of one-bit wires with a 1 ns time step, which libsigrok reads as samples at 1 GHz (sample n is the
// level at n ns).

#include <array>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace lcd::testing {

// The wires' names, in the order D0-D7, E, DI, CS1, CS2.
using WireNames = std::array<std::string, 12>;
inline const WireNames ModuleWireNames{"D0", "D1", "D2", "D3", "D4",  "D5",
                                       "D6", "D7", "E",  "DI", "CS1", "CS2"};

struct WireLevels {
    std::uint8_t data = 0;
    bool e = false;
    bool di = false;
    bool cs1 = false;
    bool cs2 = false;
};

class HandCapture {
  public:
    explicit HandCapture(WireLevels initial = {}, WireNames names = ModuleWireNames)
        : names_(std::move(names)), steps_{{0, initial}} {}

    // The changes that follow take place at atNs, which must not lie before the last time given.
    HandCapture& At(std::int64_t atNs) {
        if (atNs < steps_.back().first) {
            throw std::logic_error("a hand-made capture cannot go back in time");
        }
        if (atNs > steps_.back().first) {
            steps_.emplace_back(atNs, steps_.back().second);
        }
        return *this;
    }
    HandCapture& Data(std::uint8_t byte) {
        return Set([&](WireLevels& l) { l.data = byte; });
    }
    HandCapture& E(bool level) {
        return Set([&](WireLevels& l) { l.e = level; });
    }
    HandCapture& DI(bool level) {
        return Set([&](WireLevels& l) { l.di = level; });
    }
    HandCapture& CS1(bool level) {
        return Set([&](WireLevels& l) { l.cs1 = level; });
    }
    HandCapture& CS2(bool level) {
        return Set([&](WireLevels& l) { l.cs2 = level; });
    }

    // One relaxed write cycle from atNs: D/I, selects and byte at once, E high 200 ns later, E low (the
    // latch) 500 ns after that. Cycles 1000 ns apart keep every timing rule at or above its limit.
    HandCapture& Cycle(std::int64_t atNs, bool data, bool cs1, bool cs2, std::uint8_t byte) {
        At(atNs).DI(data).CS1(cs1).CS2(cs2).Data(byte);
        At(atNs + 200).E(true);
        return At(atNs + 700).E(false);
    }

    // Wires the module does not use, toggled every period ns from time 0 on: they must change nothing.
    HandCapture& WithClockWire(std::string name, std::int64_t periodNs) {
        clockName_ = std::move(name);
        clockPeriodNs_ = periodNs;
        return *this;
    }
    // The chip selects on the wires inverted, as a module with CS1B / CS2B takes them.
    HandCapture& WithSelectsActiveLow() {
        selectsActiveLow_ = true;
        return *this;
    }

    // The dump, ending 1000 ns after the last change, so that sigrok's reader keeps that change.
    std::string Vcd() const {
        std::ostringstream out;
        out << "$timescale 1 ns $end\n$scope module bus $end\n";
        for (std::size_t i = 0; i < names_.size(); ++i) {
            out << "$var wire 1 " << Id(i) << ' ' << names_[i] << " $end\n";
        }
        if (!clockName_.empty()) {
            out << "$var wire 1 " << Id(names_.size()) << ' ' << clockName_ << " $end\n";
        }
        out << "$upscope $end\n$enddefinitions $end\n";
        const std::int64_t end = steps_.back().first + 1000;
        std::map<std::int64_t, std::vector<std::pair<std::size_t, bool>>> changes;
        const std::vector<bool> first = Wires(steps_.front().second);
        for (std::size_t i = 0; i < first.size(); ++i) {
            changes[0].emplace_back(i, first[i]);
        }
        for (std::size_t s = 1; s < steps_.size(); ++s) {
            const std::vector<bool> before = Wires(steps_[s - 1].second);
            const std::vector<bool> after = Wires(steps_[s].second);
            for (std::size_t i = 0; i < after.size(); ++i) {
                if (after[i] != before[i]) {
                    changes[steps_[s].first].emplace_back(i, after[i]);
                }
            }
        }
        if (!clockName_.empty()) {
            bool level = false;
            for (std::int64_t t = 0; t < end; t += clockPeriodNs_) {
                changes[t].emplace_back(names_.size(), level);
                level = !level;
            }
        }
        for (const auto& [time, wires] : changes) {
            out << '#' << time << '\n';
            for (const auto& [wire, level] : wires) {
                out << (level ? '1' : '0') << Id(wire) << '\n';
            }
        }
        out << '#' << end << '\n';
        return out.str();
    }

    void Save(const std::string& path) const {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << Vcd();
        if (!file.flush()) {
            throw std::runtime_error("cannot write " + path);
        }
    }

  private:
    template <typename Change>
    HandCapture& Set(Change change) {
        change(steps_.back().second);
        return *this;
    }

    static char Id(std::size_t wire) { return static_cast<char>('A' + wire); }

    std::vector<bool> Wires(const WireLevels& levels) const {
        std::vector<bool> wires;
        for (int bit = 0; bit < 8; ++bit) {
            wires.push_back((levels.data >> bit) & 1);
        }
        wires.push_back(levels.e);
        wires.push_back(levels.di);
        wires.push_back(levels.cs1 != selectsActiveLow_);
        wires.push_back(levels.cs2 != selectsActiveLow_);
        return wires;
    }

    WireNames names_;
    std::vector<std::pair<std::int64_t, WireLevels>> steps_;
    std::string clockName_;
    std::int64_t clockPeriodNs_ = 0;
    bool selectsActiveLow_ = false;
};

}  // namespace lcd::testing
