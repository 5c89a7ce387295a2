// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimulatedBoard.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>

extern "C" {
#include <avr_ioport.h>
#include <avr_uart.h>
#include <sim_avr.h>
#include <sim_elf.h>
#include <sim_io.h>
#include <sim_irq.h>
}

namespace lcd::testing {
namespace {

using Pin = SimulatedBoard::Pin;

// The ATmega328P's data addresses of the UART's registers (its data sheet's register summary).
constexpr avr_io_addr_t Ubrr0L = 0xC4;
// Every byte the firmware takes from this register passes through OnReadUdr, which counts the read
// and checks it for an overrun before handing it to simavr's own reader.
constexpr avr_io_addr_t Udr0 = 0xC6;

// The wiring, as the test board has it: the Arduino KS0108 libraries' for the Uno.
struct Wire {
    // The port letter, as simavr's ioport IRQ lookup takes it.
    char port;
    int bit;
    Pin pin;
};
// The first eight entries are DB0-DB7 in bit order, which the constructor relies on to fill
// dataPins_ and Drive relies on to raise bit n on dataPins_[n]. The thirteen entries match the
// sizes of bindings_ and levels_.
constexpr Wire Wiring[] = {{'B', 0, Pin::DB0}, {'B', 1, Pin::DB1}, {'B', 2, Pin::DB2}, {'B', 3, Pin::DB3},
                           {'D', 4, Pin::DB4}, {'D', 5, Pin::DB5}, {'D', 6, Pin::DB6}, {'D', 7, Pin::DB7},
                           {'C', 0, Pin::CS1}, {'C', 1, Pin::CS2}, {'C', 2, Pin::RW},  {'C', 3, Pin::DI},
                           {'C', 4, Pin::E}};

// A step writes its pins one a cycle, at most five of them, and steps lie at least BRIDGE_CYCLES_STEP apart.
constexpr std::uint64_t StepSpread = 4;

// Only the control pins have a bit in the line byte. Data pins give 0, so callers pick the bit for
// them from the pin's index instead.
constexpr std::uint8_t LineFor(Pin pin) {
    switch (pin) {
        case Pin::E:
            return bridge::LineE;
        case Pin::DI:
            return bridge::LineDI;
        case Pin::CS1:
            return bridge::LineCS1;
        case Pin::CS2:
            return bridge::LineCS2;
        case Pin::RW:
            return bridge::LineRW;
        default:
            return 0;
    }
}

// simavr's notes (firmware loaded, and so on) are not the test's; its warnings and errors are.
void QuietLogger(avr_t*, const int level, const char* format, va_list arguments) {
    // simavr's log levels grow less severe as they rise, so this keeps errors and warnings and
    // drops the trace-level notes.
    if (level <= LOG_WARNING) {
        std::vfprintf(stderr, format, arguments);
    }
}

// Called on every write of the rate register, because the UART's cycles_per_byte is overwritten
// there. Throws when the io list holds no UART.
avr_uart_t* FindUart(avr_t* avr) {
    for (avr_io_t* io = avr->io_port; io != nullptr; io = io->next) {
        if (std::strcmp(io->kind, "uart") == 0) {
            return reinterpret_cast<avr_uart_t*>(io);
        }
    }
    throw std::runtime_error("the simulated ATmega328P has no UART");
}

}  // namespace

// The line's byte time is 10 bit times. At 1,000,000 baud that is 10 * 16,000,000 / 1,000,000 =
// 160 cycles; at 500,000 baud it is 320.
SimulatedBoard::SimulatedBoard(const std::string& firmwareElf, long baud)
    : cyclesPerByte_(static_cast<std::uint64_t>(10 * BRIDGE_F_CPU / baud)) {
    // With -1 in every slot, the first notification of each pin is recorded as a change, even when
    // the pin reads low.
    std::fill(std::begin(levels_), std::end(levels_), -1);
    avr_global_logger_set(QuietLogger);
    firmware_ = std::make_unique<elf_firmware_t>();
    // A throwing constructor runs no destructor, so whatever elf_read_firmware left behind is
    // freed here before the throw.
    if (elf_read_firmware(firmwareElf.c_str(), firmware_.get()) != 0) {
        FreeFirmware();
        throw std::runtime_error("cannot read the firmware " + firmwareElf);
    }
    // The firmware carries no .mmcu section: the part and its clock are the board's.
    std::strcpy(firmware_->mmcu, "atmega328p");
    firmware_->frequency = BRIDGE_F_CPU;
    avr_ = avr_make_mcu_by_name(firmware_->mmcu);
    if (avr_ == nullptr) {
        FreeFirmware();
        throw std::runtime_error("simavr has no ATmega328P");
    }
    // The part is initialised before the firmware is loaded into it, and its frequency is set
    // again after init.
    avr_init(avr_);
    avr_->frequency = BRIDGE_F_CPU;
    avr_load_firmware(avr_, firmware_.get());

    // No console printing, and no sleeping while the firmware polls the line: simulated time only.
    std::uint32_t flags = 0;
    avr_ioctl(avr_, AVR_IOCTL_UART_SET_FLAGS('0'), &flags);
    // Raising this IRQ with a byte hands that byte to the UART's receiver, as OnLineTime does when
    // a byte's start time comes.
    rxInput_ = avr_io_getirq(avr_, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_INPUT);
    // Every byte the firmware transmits lands in fromBoard_, which Read drains.
    Notify(avr_io_getirq(avr_, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUTPUT), OnOutput, this);
    // simavr counts 11 bits a byte: once the UART has taken the rate the firmware sets, it is given the
    // real 10.
    auto& ubrr = avr_->io[AVR_DATA_TO_IO(Ubrr0L)].w;
    // simavr's own handler and its parameter are kept so OnWriteRate can call it first and then
    // replace the byte time it worked out.
    uartRateWrite_ = ubrr.c;
    uartRateWriteParam_ = ubrr.param;
    ubrr.c = OnWriteRate;
    ubrr.param = this;
    // Every byte the firmware takes from UDR0 passes through here, then on to the UART's own reader.
    auto& udr = avr_->io[AVR_DATA_TO_IO(Udr0)].r;
    uartRead_ = udr.c;
    uartReadParam_ = udr.param;
    udr.c = OnReadUdr;
    udr.param = this;

    // Each pin's notification gets the address of its slot in bindings_, so the board must stay
    // where it is. Copying is deleted for that reason.
    for (std::size_t i = 0; i < std::size(Wiring); ++i) {
        bindings_[i] = Binding{this, Wiring[i].pin};
        avr_irq_t* irq = avr_io_getirq(avr_, AVR_IOCTL_IOPORT_GETIRQ(Wiring[i].port), Wiring[i].bit);
        Notify(irq, OnPin, &bindings_[i]);
        if (i < 8) {
            dataPins_[i] = irq;
        }
    }
}

SimulatedBoard::~SimulatedBoard() {
    for (const Notification& notification : notifications_) {
        avr_irq_unregister_notify(notification.irq, notification.notify, notification.param);
    }
    avr_terminate(avr_);
    std::free(avr_);
    FreeFirmware();
}

// What elf_read_firmware allocated, which simavr leaves to its caller.
void SimulatedBoard::FreeFirmware() {
    // firmware_ was value-initialised, so any pointer elf_read_firmware never filled is null, and
    // freeing null does nothing.
    for (std::uint32_t i = 0; i < firmware_->symbolcount; ++i) {
        std::free(firmware_->symbol[i]);
    }
    std::free(firmware_->symbol);
    std::free(firmware_->flash);
    std::free(firmware_->eeprom);
    std::free(firmware_->fuse);
    std::free(firmware_->lockbits);
}

// Each registration is remembered so the destructor can unregister it before the part is
// terminated.
void SimulatedBoard::Notify(avr_irq_t* irq, void (*notify)(avr_irq_t*, std::uint32_t, void*), void* param) {
    avr_irq_register_notify(irq, notify, param);
    notifications_.push_back(Notification{irq, notify, param});
}

// The wait is ignored. When the line is idle, OnLineTime is scheduled for the moment the previous
// byte's stop bit ends. Example: the last byte started at cycle 1000, with 160 cycles a byte. At
// cycle 1100 the timer fires 60 cycles later; at cycle 1200 it fires after 1 cycle. While the line
// is busy, the running timer picks up the new bytes itself.
void SimulatedBoard::Write(std::span<const std::uint8_t> bytes, std::chrono::milliseconds) {
    toBoard_.insert(toBoard_.end(), bytes.begin(), bytes.end());
    if (!lineBusy_ && !toBoard_.empty()) {
        lineBusy_ = true;
        // The line is free once the last byte's stop bit is out.
        const std::uint64_t now = Cycle();
        const std::uint64_t free = startCycles_.empty() ? now : startCycles_.back() + cyclesPerByte_;
        avr_cycle_timer_register(avr_, std::max<std::uint64_t>(1, free > now ? free - now : 1), OnLineTime,
                                 this);
    }
}

std::size_t SimulatedBoard::Read(std::span<std::uint8_t> into, std::chrono::milliseconds wait) {
    const std::uint64_t end =
        Cycle() + static_cast<std::uint64_t>(wait.count()) * 1000 * CyclesPerMicrosecond;
    while (fromBoard_.empty() && Cycle() < end) {
        // The board runs in slices of at most 100 cycles, so the wait ends soon after the first
        // byte arrives instead of at the deadline. Bytes that do not fit in `into` stay queued for
        // the next Read.
        RunFor(std::min<std::uint64_t>(end - Cycle(), 100));
    }
    const std::size_t count = std::min(into.size(), fromBoard_.size());
    std::copy_n(fromBoard_.begin(), count, into.begin());
    fromBoard_.erase(fromBoard_.begin(), fromBoard_.begin() + static_cast<std::ptrdiff_t>(count));
    return count;
}

void SimulatedBoard::RunFor(std::uint64_t cycles) {
    const std::uint64_t end = Cycle() + cycles;
    while (Cycle() < end) {
        // Each avr_run call may go past `end` by the length of an instruction, so the cycle count
        // can overshoot a little.
        const int state = avr_run(avr_);
        if (state == cpu_Done || state == cpu_Crashed) {
            throw std::runtime_error("the simulated ATmega328P stopped");
        }
    }
}

std::uint64_t SimulatedBoard::Cycle() const {
    return avr_->cycle;
}

std::uint64_t SimulatedBoard::FirstByteStart() const {
    // 0 when no byte has been sent yet.
    return startCycles_.empty() ? 0 : startCycles_.front();
}

std::uint64_t SimulatedBoard::LastByteEnd() const {
    // The last byte's start plus one byte time, i.e. when its stop bit ends.
    return startCycles_.empty() ? 0 : startCycles_.back() + cyclesPerByte_;
}

// Changes are replayed from base_, the levels at the last ClearChanges. Every change within
// StepSpread cycles of a group's first change, inclusive, joins that group, and the levels are
// recorded once the whole group is applied. Example: changes at 100, 101, 104 and 120 give two
// groups, one at cycle 100 holding three changes and one at cycle 120.
std::vector<SimulatedBoard::Levels> SimulatedBoard::LevelsAfterChanges() const {
    std::vector<Levels> groups;
    bridge::Step levels = base_;
    std::size_t i = 0;
    while (i < changes_.size()) {
        const std::uint64_t first = changes_[i].cycle;
        for (; i < changes_.size() && changes_[i].cycle <= first + StepSpread; ++i) {
            const auto pin = changes_[i].pin;
            const auto index = static_cast<int>(pin);
            // A data pin's enum index is its bit in the data byte; a control pin's bit comes from
            // LineFor.
            const std::uint8_t mask = index < 8 ? static_cast<std::uint8_t>(1u << index) : LineFor(pin);
            std::uint8_t& byte = index < 8 ? levels.data : levels.lines;
            byte = static_cast<std::uint8_t>(changes_[i].level ? byte | mask : byte & ~mask);
        }
        groups.push_back(Levels{first, levels});
    }
    return groups;
}

bridge::Step SimulatedBoard::LevelsNow() const {
    bridge::Step levels;
    for (const Wire& wire : Wiring) {
        const auto index = static_cast<std::size_t>(wire.pin);
        // A pin never seen (still -1) counts as low, the same as a pin at 0.
        if (levels_[index] != 1) {
            continue;
        }
        if (index < 8) {
            levels.data = static_cast<std::uint8_t>(levels.data | 1u << index);
        } else {
            levels.lines = static_cast<std::uint8_t>(levels.lines | LineFor(wire.pin));
        }
    }
    return levels;
}

void SimulatedBoard::ClearChanges() {
    changes_.clear();
    // The snapshot makes the next grouping start from the pins as they stand, not from the
    // power-up levels.
    base_ = LevelsNow();
}

void SimulatedBoard::OnOutput(avr_irq_t*, std::uint32_t value, void* self) {
    static_cast<SimulatedBoard*>(self)->fromBoard_.push_back(static_cast<std::uint8_t>(value));
}

void SimulatedBoard::OnPin(avr_irq_t*, std::uint32_t value, void* binding) {
    const auto* bound = static_cast<Binding*>(binding);
    // Any nonzero IRQ value counts as high.
    bound->board->Record(bound->pin, value != 0);
}

void SimulatedBoard::Record(Pin pin, bool level) {
    const auto index = static_cast<std::size_t>(pin);
    // Repeated levels are dropped, so changes_ holds only real transitions.
    if (levels_[index] == static_cast<int>(level)) {
        return;
    }
    levels_[index] = level;
    changes_.push_back(PinChange{Cycle(), pin, level});
    // Only a rising E with R/W high makes the module drive. Every other E edge, a fall included,
    // releases D0-D7. The driven bits are raised at the same cycle and recorded, so they fall into
    // E's group.
    if (pin == Pin::E) {
        Drive(level && levels_[static_cast<std::size_t>(Pin::RW)] == 1);
    }
}

// While E is high with R/W high, the module drives DB0-DB7: as simavr's external levels, which later
// writes of the pull-ups do not undo, and on the pins at once.
void SimulatedBoard::Drive(bool driving) {
    std::uint8_t value = 0;
    // With no module set, a read drives 0x00.
    if (driving && module_) {
        value = module_(LevelsNow().lines);
    }
    avr_ioport_external_t low{};
    low.name = 'B';
    // A zero mask on release drops the external levels, so the firmware's own pin settings hold
    // again.
    low.mask = driving ? DataLowMask : 0;
    low.value = value & DataLowMask;
    avr_ioctl(avr_, AVR_IOCTL_IOPORT_SET_EXTERNAL('B'), &low);
    avr_ioport_external_t high{};
    high.name = 'D';
    high.mask = driving ? DataHighMask : 0;
    high.value = value & DataHighMask;
    avr_ioctl(avr_, AVR_IOCTL_IOPORT_SET_EXTERNAL('D'), &high);
    // Nothing is raised on release, so the data pins keep the driven levels until the firmware
    // writes them.
    if (driving) {
        for (int bit = 0; bit < 8; ++bit) {
            avr_raise_irq(dataPins_[bit], (value >> bit) & 1u);
        }
    }
}

void SimulatedBoard::OnWriteRate(avr_t* avr, std::uint16_t address, std::uint8_t value, void* self) {
    auto* board = static_cast<SimulatedBoard*>(self);
    // simavr's handler runs first and works out its 11-bit byte time. The 10-bit figure replaces
    // it only afterwards, so it is not overwritten.
    board->uartRateWrite_(avr, address, value, board->uartRateWriteParam_);
    FindUart(avr)->cycles_per_byte = board->cyclesPerByte_;
}

std::uint8_t SimulatedBoard::OnReadUdr(avr_t* avr, std::uint16_t address, void* self) {
    auto* board = static_cast<SimulatedBoard*>(self);
    const std::uint64_t index = board->bytesRead_++;
    // Byte n is counted as lost when byte n+3 had already started before the firmware read byte n.
    // Example: at 160 cycles a byte starting at cycle 0, byte 3 starts at 480, so reading byte 0
    // at cycle 500 counts one overrun. The byte is still returned, because simavr's buffer holds
    // it.
    if (index + 3 < board->startCycles_.size() && board->startCycles_[index + 3] < avr->cycle) {
        ++board->overruns_;
    }
    return board->uartRead_(avr, address, board->uartReadParam_);
}

std::uint64_t SimulatedBoard::OnLineTime(avr_t* avr, std::uint64_t when, void* self) {
    auto* board = static_cast<SimulatedBoard*>(self);
    const std::uint8_t byte = board->toBoard_.front();
    board->toBoard_.pop_front();
    // The start cycle is recorded as the byte goes onto the line, for the overrun check and for
    // FirstByteStart and LastByteEnd.
    board->startCycles_.push_back(avr->cycle);
    avr_raise_irq(board->rxInput_, byte);
    if (board->toBoard_.empty()) {
        board->lineBusy_ = false;
        // Returning 0 ends this timer. The next Write re-arms it.
        return 0;
    }
    // Rescheduled exactly one byte time later, so queued bytes follow back to back.
    return when + board->cyclesPerByte_;
}

}  // namespace lcd::testing
