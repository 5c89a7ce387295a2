// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The simulated board as the tool meets a real one: behind a serial device of a fake kernel, its line a
// link that can be made to fail, and a virtual module (behind a wiring, faulty or not) on its pins, reading
// the pins and driving D0-D7 on a read.

#include <cerrno>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FakeKernel.h"
#include "SimulatedBoard.h"
#include "bus/PerformanceCounter.h"
#include "bus/StopSignal.h"
#include "commands/PlayFrames.h"
#include "module/ModuleModel.h"
#include "module/WiringLayer.h"

namespace lcd::testing {

// The line to the simulated board, which a test may break: after `bytes` bytes from the host the board
// falls silent (its bytes no longer reach the host, the host's no longer reach it), the device goes away,
// or one byte arrives with a bit flipped.
class BoardLink final : public ByteLink {
  public:
    enum class Fault { None, FallsSilent, Unplugged, FlipsABit };

    explicit BoardLink(SimulatedBoard& board) : board_(board) {}
    void Break(Fault fault, std::uint64_t afterBytes) {
        fault_ = fault;
        breaksAfter_ = afterBytes;
    }

    void Write(std::span<const std::uint8_t> bytes, std::chrono::milliseconds wait) override {
        std::vector<std::uint8_t> sent(bytes.begin(), bytes.end());
        for (std::uint8_t& byte : sent) {
            frameEnds_ += byte == BRIDGE_FRAME_END;
            if (written_++ == breaksAfter_ && fault_ == Fault::FlipsABit) {
                byte ^= 0x10;
            }
        }
        if (Broken(Fault::Unplugged)) {
            throw LinkError("/dev/ttyACM0: the device went away (unplugged?)");
        }
        if (!Broken(Fault::FallsSilent)) {
            board_.Write(sent, wait);
        }
    }
    std::size_t Read(std::span<std::uint8_t> into, std::chrono::milliseconds wait) override {
        if (Broken(Fault::Unplugged)) {
            throw LinkError("/dev/ttyACM0: the device went away (unplugged?)");
        }
        if (Broken(Fault::FallsSilent)) {
            board_.RunFor(static_cast<std::uint64_t>(wait.count()) * 1000 *
                          SimulatedBoard::CyclesPerMicrosecond);
            return 0;
        }
        return board_.Read(into, wait);
    }

    // The frames the host sent: each ends in the one 0x00 it holds.
    std::uint64_t FrameEnds() const { return frameEnds_; }

  private:
    bool Broken(Fault fault) const { return fault_ == fault && written_ > breaksAfter_; }

    SimulatedBoard& board_;
    Fault fault_ = Fault::None;
    std::uint64_t breaksAfter_ = 0;
    std::uint64_t written_ = 0;
    std::uint64_t frameEnds_ = 0;
};

// A kernel with the simulated board on /dev/ttyACM0, at the rate its firmware speaks, and nothing else.
class BoardKernel : public FakeKernel {
  public:
    explicit BoardKernel(SimulatedBoard& board) : link_(board) {
        parportDriverLoaded = false;
        iopermResult = -EPERM;
        serialDevices = {"/dev/ttyACM0"};
        openSerial = [this](const std::string& device, long baud) -> std::unique_ptr<ByteLink> {
            if (device != "/dev/ttyACM0" || baud != BRIDGE_BAUD) {
                throw LinkError(device + ": cannot open it: No such file or directory", ENOENT);
            }
            return std::make_unique<Borrowed>(link_);
        };
    }
    BoardLink& Link() { return link_; }

  private:
    // The link as the transport owns it, while the test keeps the board.
    class Borrowed final : public ByteLink {
      public:
        explicit Borrowed(ByteLink& link) : link_(link) {}
        void Write(std::span<const std::uint8_t> bytes, std::chrono::milliseconds wait) override {
            link_.Write(bytes, wait);
        }
        std::size_t Read(std::span<std::uint8_t> into, std::chrono::milliseconds wait) override {
            return link_.Read(into, wait);
        }

      private:
        ByteLink& link_;
    };

    BoardLink link_;
};

// Time as the simulated board keeps it: its cycles, the board run on a microsecond at each reading (time
// passes while the host looks at its clock), and a sleep that runs it on.
class BoardCounter : public PerformanceCounter {
  public:
    explicit BoardCounter(SimulatedBoard& board) : board_(board) {}
    bool Frequency(std::int64_t& ticksPerSecond) const override {
        ticksPerSecond = BRIDGE_F_CPU;
        return true;
    }
    bool Read(std::int64_t& ticks) const override {
        board_.RunFor(SimulatedBoard::CyclesPerMicrosecond);
        ticks = static_cast<std::int64_t>(board_.Cycle());
        return true;
    }

  private:
    SimulatedBoard& board_;
};

class BoardSleep : public FrameSleep {
  public:
    explicit BoardSleep(SimulatedBoard& board) : board_(board) {}
    void Sleep(std::chrono::nanoseconds duration, const StopSignal& stop) const override {
        stop.ThrowIfRequested();
        board_.RunFor(static_cast<std::uint64_t>(duration.count()) * SimulatedBoard::CyclesPerMicrosecond /
                      1000);
    }

  private:
    SimulatedBoard& board_;
};

// A virtual module wired to the board's pins: each group of pin changes a step (levels only, stamped with
// the board's cycle), and on a read the byte it drives through its wiring. A read's byte comes from the
// steps before the read's E rose, all fed by then.
class ModuleOnThePins {
  public:
    ModuleOnThePins(SimulatedBoard& board, WiringFault fault = CorrectWiring)
        : board_(board), wiring_(module_, fault), sent_(LevelsOf(board.LevelsNow())) {
        board.ClearChanges();
        wiring_.TakeLevels(sent_, 0);
        board.SetModule([this](std::uint8_t) {
            FeedBefore(board_.Cycle());
            return wiring_.Answers(sent_, 1).front();
        });
    }
    ~ModuleOnThePins() { board_.SetModule({}); }
    ModuleOnThePins(const ModuleOnThePins&) = delete;
    ModuleOnThePins& operator=(const ModuleOnThePins&) = delete;

    // Every change so far fed to the module, and the module's picture and counts now.
    ModuleSnapshot Snapshot() {
        FeedBefore(UINT64_MAX);
        return module_.Snapshot();
    }
    void Attach(PinListener& listener) { followers_.push_back(&listener); }

  private:
    static PinLevels LevelsOf(bridge::Step step) { return {step.data, step.lines}; }

    // Feeds each group of changes that began before the cycle and has ended (a step's pin writes lie within
    // four cycles of its first).
    void FeedBefore(std::uint64_t cycle) {
        const std::vector<SimulatedBoard::PinChange>& changes = board_.Changes();
        while (fed_ < changes.size() && changes[fed_].cycle < cycle) {
            const std::uint64_t first = changes[fed_].cycle;
            if (cycle != UINT64_MAX && first + 4 >= cycle) {
                return;
            }
            for (; fed_ < changes.size() && changes[fed_].cycle <= first + 4; ++fed_) {
                Apply(changes[fed_]);
            }
            const auto ns = static_cast<std::int64_t>(first * 1000 / SimulatedBoard::CyclesPerMicrosecond);
            wiring_.PinsSet(sent_, LineGroup::Both, ns);
            for (PinListener* follower : followers_) {
                follower->PinsSet(sent_, LineGroup::Both, ns);
            }
        }
    }
    void Apply(const SimulatedBoard::PinChange& change) {
        using Pin = SimulatedBoard::Pin;
        const auto index = static_cast<int>(change.pin);
        std::uint8_t mask = 0;
        switch (change.pin) {
            case Pin::E:
                mask = PinLevels::E;
                break;
            case Pin::DI:
                mask = PinLevels::DI;
                break;
            case Pin::CS1:
                mask = PinLevels::CS1;
                break;
            case Pin::CS2:
                mask = PinLevels::CS2;
                break;
            case Pin::RW:
                mask = PinLevels::RW;
                break;
            default:
                mask = static_cast<std::uint8_t>(1u << index);
        }
        std::uint8_t& byte = index < 8 ? sent_.data : sent_.lines;
        byte = static_cast<std::uint8_t>(change.level ? byte | mask : byte & ~mask);
    }

    SimulatedBoard& board_;
    ModuleModel module_;
    WiringLayer wiring_;
    PinLevels sent_;
    std::size_t fed_ = 0;
    std::vector<PinListener*> followers_;
};

}  // namespace lcd::testing
