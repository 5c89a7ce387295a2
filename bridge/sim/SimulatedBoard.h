// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "port/BridgeProtocol.h"
#include "port/ByteLink.h"

struct avr_t;
struct avr_irq_t;
struct elf_firmware_t;

namespace lcd::testing {

// An Arduino Uno in simavr: the bridge's firmware, as built, in an ATmega328P at 16 MHz, its serial line
// a ByteLink for the host's code and its module pins watched (and, on a read, driven) by the test.
//
// The serial line is modelled here, not by simavr: a byte takes 10 bits' time at the line's rate (simavr
// counts 11), the host's bytes go out back to back, and a byte the firmware has not read from UDR0 by the
// time the third after it starts is counted as an overrun, as the ATmega328P's two-byte receive buffer
// would lose it (simavr holds up to 64 in a buffer of its own). Every wait is in simulated cycles; nothing
// here reads a clock.
class SimulatedBoard final : public ByteLink {
  public:
    static constexpr std::uint64_t CyclesPerMicrosecond = BRIDGE_CYCLES_PER_MICROSECOND;

    // One pin's level changing, at a cycle. Repeats of a pin's level are dropped.
    enum class Pin { DB0, DB1, DB2, DB3, DB4, DB5, DB6, DB7, E, DI, CS1, CS2, RW };
    struct PinChange {
        std::uint64_t cycle;
        Pin pin;
        bool level;
    };
    // The levels after a group of changes: the pins a step writes change within four cycles of its first.
    struct Levels {
        std::uint64_t cycle;  // of the group's first change
        bridge::Step levels;
    };

    // The module, on a read: called when E rises with R/W high, with the step's line byte; returns the byte
    // it drives on DB0-DB7 until E falls.
    using Module = std::function<std::uint8_t(std::uint8_t lines)>;

    explicit SimulatedBoard(const std::string& firmwareElf, long baud = BRIDGE_BAUD);
    ~SimulatedBoard() override;
    SimulatedBoard(const SimulatedBoard&) = delete;
    SimulatedBoard& operator=(const SimulatedBoard&) = delete;

    // Queues the bytes on the line; never waits (the host's credits bound what it sends).
    void Write(std::span<const std::uint8_t> bytes, std::chrono::milliseconds wait) override;
    // Runs the board until it has sent something or `wait` of simulated time has passed.
    std::size_t Read(std::span<std::uint8_t> into, std::chrono::milliseconds wait) override;

    void RunFor(std::uint64_t cycles);
    std::uint64_t Cycle() const;

    void SetModule(Module module) { module_ = std::move(module); }

    const std::vector<PinChange>& Changes() const { return changes_; }
    // Forgets the changes so far; the levels now are where LevelsAfterChanges starts.
    void ClearChanges();
    // Changes() grouped into the levels they left, after each group.
    std::vector<Levels> LevelsAfterChanges() const;
    bridge::Step LevelsNow() const;

    // The line towards the board: bytes sent, and when the first started and the last ended.
    std::uint64_t BytesSent() const { return startCycles_.size(); }
    std::uint64_t FirstByteStart() const;
    std::uint64_t LastByteEnd() const;
    std::uint64_t CyclesPerByte() const { return cyclesPerByte_; }
    // Bytes the real chip would have lost.
    std::uint64_t Overruns() const { return overruns_; }

  private:
    static void OnOutput(avr_irq_t* irq, std::uint32_t value, void* board);
    static void OnPin(avr_irq_t* irq, std::uint32_t value, void* board);
    static void OnWriteRate(avr_t* avr, std::uint16_t address, std::uint8_t value, void* board);
    static std::uint8_t OnReadUdr(avr_t* avr, std::uint16_t address, void* board);
    static std::uint64_t OnLineTime(avr_t* avr, std::uint64_t when, void* board);

    static constexpr std::uint8_t DataLowMask = 0x0F;   // DB0-DB3 on PORTB
    static constexpr std::uint8_t DataHighMask = 0xF0;  // DB4-DB7 on PORTD

    // What a pin's notification needs to know: whose pin it is.
    struct Binding {
        SimulatedBoard* board;
        Pin pin;
    };

    struct Notification {
        avr_irq_t* irq;
        void (*notify)(avr_irq_t*, std::uint32_t, void*);
        void* param;
    };

    void Notify(avr_irq_t* irq, void (*notify)(avr_irq_t*, std::uint32_t, void*), void* param);
    void FreeFirmware();
    void Record(Pin pin, bool level);
    void Drive(bool driving);

    std::unique_ptr<elf_firmware_t> firmware_;
    avr_t* avr_ = nullptr;
    std::vector<Notification> notifications_;
    std::uint64_t cyclesPerByte_;
    avr_irq_t* rxInput_ = nullptr;
    avr_irq_t* dataPins_[8] = {};
    std::uint8_t (*uartRead_)(avr_t*, std::uint16_t, void*) = nullptr;
    void* uartReadParam_ = nullptr;
    void (*uartRateWrite_)(avr_t*, std::uint16_t, std::uint8_t, void*) = nullptr;
    void* uartRateWriteParam_ = nullptr;
    std::deque<std::uint8_t> toBoard_;
    bool lineBusy_ = false;
    std::vector<std::uint64_t> startCycles_;  // of every byte sent to the board
    std::uint64_t bytesRead_ = 0;             // by the firmware, from UDR0
    std::uint64_t overruns_ = 0;
    std::deque<std::uint8_t> fromBoard_;
    std::vector<PinChange> changes_;
    Binding bindings_[13] = {};
    int levels_[13];  // -1 until a pin is first seen
    bridge::Step base_;
    Module module_;
    bool driving_ = false;
};

}  // namespace lcd::testing
