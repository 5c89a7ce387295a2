// SPDX-License-Identifier: GPL-3.0-or-later
#include "BridgeTransport.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <utility>

#include "port/PortSystemCalls.h"

namespace lcd {
namespace {

using bridge::BridgeError;
using bridge::StepPlace;

constexpr std::uint32_t StepsPerRead = 3;

std::string Flashing(const std::string& device) {
    return "flash it with avrdude -c arduino -p atmega328p -P " + device +
           " -b 115200 -D -U flash:w:" LCD_BRIDGE_HEX ":i (-b 57600 for a Nano with the old bootloader)";
}

// "the board runs ..." -> "the board on /dev/ttyACM0 runs ...", as the channel's messages say "the board".
std::string OnTheDevice(const std::string& device, const std::string& message) {
    constexpr std::string_view Board = "the board";
    if (message.starts_with(Board)) {
        return "the board on " + device + message.substr(Board.size());
    }
    return "the board on " + device + ": " + message;
}

// Why the board on the device is no bridge to use, and what to do.
std::string Refusal(const std::string& device, const BridgeError& error) {
    const std::string board = "the board on " + device;
    switch (error.kind()) {
        case BridgeError::Kind::Silent:
            return "nothing on " + device +
                   " answers (a board without the ks0108 bridge?): " + Flashing(device);
        case BridgeError::Kind::NotABridge:
            return board + " answers but runs no ks0108 bridge: " + Flashing(device);
        case BridgeError::Kind::WrongVersion:
            return OnTheDevice(device, error.what()) + ": " + Flashing(device);
        case BridgeError::Kind::StoppedAnswering:
            return board + " greeted but stopped answering: unplug it and plug it in again";
        default:
            return OnTheDevice(device, error.what());
    }
}

std::string Refusal(const std::string& device, const LinkError& error) {
    switch (error.Errno()) {
        case EACCES:
        case EPERM:
            return device +
                   ": permission denied: join the dialout group (sudo usermod -aG dialout $USER, then log "
                   "in again)";
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return device + " does not exist: is the board plugged in?";
        case EBUSY:
            return device + " is in use by another program (a serial monitor?)";
        default:
            return error.what();
    }
}

// The board on one device, at the firmware's rate or, when what answers there is no bridge, at the slow
// firmware's; throws the reason it is none.
std::unique_ptr<BridgeTransport> Connect(PortSystemCalls& calls, const std::string& device) {
    for (const long baud : {long{BRIDGE_BAUD}, long{BRIDGE_SLOW_BAUD}}) {
        try {
            return std::make_unique<BridgeTransport>(device, calls.OpenSerial(device, baud));
        } catch (const LinkError& error) {
            throw std::runtime_error(Refusal(device, error));
        } catch (const BridgeError& error) {
            if (error.kind() != BridgeError::Kind::NotABridge || baud == BRIDGE_SLOW_BAUD) {
                throw std::runtime_error(Refusal(device, error));
            }
        }
    }
    throw std::logic_error("no rate was tried");
}

OpenAttempt OpenBridge(const OpenContext& context, std::string_view argument) {
    OpenAttempt attempt;
    const std::vector<std::string> devices =
        argument.empty() ? context.calls.SerialDevices() : std::vector<std::string>{std::string(argument)};
    if (devices.empty()) {
        attempt.reason =
            "Arduino bridge: no USB serial device (/dev/ttyACM*, /dev/ttyUSB*): is the board plugged in?";
        return attempt;
    }
    std::vector<std::unique_ptr<BridgeTransport>> found;
    std::vector<std::string> foundOn;
    std::string reasons;
    for (const std::string& device : devices) {
        try {
            found.push_back(Connect(context.calls, device));
            foundOn.push_back(device);
        } catch (const std::runtime_error& error) {
            reasons += (reasons.empty() ? "" : "; ") + std::string(error.what());
        }
    }
    if (found.size() == 1) {
        attempt.transport = std::move(found.front());
        return attempt;
    }
    if (found.empty()) {
        attempt.reason = "Arduino bridge: " + reasons + ".";
        return attempt;
    }
    std::string list;
    for (std::size_t i = 0; i < foundOn.size(); ++i) {
        list += (i == 0 ? "" : i + 1 == foundOn.size() ? " and " : ", ") + foundOn[i];
    }
    attempt.reason = "Arduino bridge: boards with the ks0108 bridge answer on " + list + ".";
    attempt.nameIt = "bridge:" + foundOn.front();
    return attempt;
}

std::string BridgeAdvice() {
    return "plug in an Arduino Uno or Nano with the ks0108 bridge firmware (see the README's \"The Arduino "
           "bridge\") and join the dialout group (sudo usermod -aG dialout $USER, then log in again)";
}

}  // namespace

BridgeTransport::BridgeTransport(std::string device, std::unique_ptr<ByteLink> link,
                                 bridge::BridgeWaits waits)
    : device_(std::move(device)),
      link_(std::move(link)),
      waits_(waits),
      channel_(*link_, waits),
      encoder_(bridge::PowerUpLevels) {
    const bridge::Greeting greeting = channel_.Connect();
    version_ = greeting.version;
    encoder_ = bridge::Encoder(greeting.held);
}

BridgeTransport::~BridgeTransport() = default;

std::string BridgeTransport::WiredTo(std::string_view modulePin) const {
    static constexpr std::pair<std::string_view, std::string_view> Pins[] = {
        {"DB0", "8"}, {"DB1", "9"},  {"DB2", "10"}, {"DB3", "11"}, {"DB4", "4"},  {"DB5", "5"}, {"DB6", "6"},
        {"DB7", "7"}, {"CS1", "A0"}, {"CS2", "A1"}, {"R/W", "A2"}, {"D/I", "A3"}, {"E", "A4"},
    };
    for (const auto& [pin, arduino] : Pins) {
        if (pin == modulePin) {
            return "Arduino pin " + std::string(arduino);
        }
    }
    return {};
}

std::string BridgeTransport::Description() const {
    return "Arduino bridge on " + device_ + ", firmware " + std::to_string(version_);
}

template <typename Talk>
void BridgeTransport::Talking(Talk talk) {
    ThrowIfLost();
    try {
        talk();
    } catch (const LinkError& error) {
        Lose(error.what());
    } catch (const BridgeError& error) {
        Lose(error.what());
    }
}

void BridgeTransport::Lose(const std::string& why) {
    lost_ = "the Arduino bridge on " + device_ + " failed: " + why +
            ": check its USB cable and plug it in again, then open the port anew (StartDriver, or the next "
            "lcdctl)";
    throw PortWriteError(lost_);
}

void BridgeTransport::ThrowIfLost() const {
    if (!lost_.empty()) {
        throw PortWriteError(lost_);
    }
}

void BridgeTransport::SendFramesMade() {
    // The steps' times are this pacer's own (StepAfterNs); the encoder's count of them is not kept.
    encoder_.TakeStepCycles();
    Talking([&] { channel_.Send(encoder_.TakeFrames()); });
}

void BridgeTransport::SetBoardDelay(std::int32_t microseconds) {
    if (microseconds > BRIDGE_MAX_DELAY) {
        throw PortWriteError("the Arduino bridge keeps a Delay of at most " +
                             std::to_string(BRIDGE_MAX_DELAY) + " us, not " + std::to_string(microseconds) +
                             ": lower the Delay");
    }
    encoder_.SetDelay(static_cast<std::uint32_t>(microseconds));
    boardDelay_ = microseconds;
    SendFramesMade();
}

std::int64_t BridgeTransport::StepAfterNs(std::int32_t delayMicroseconds, StepRole role) {
    ThrowIfLost();
    StepPlace place = StepPlace::FirstOfWrite;
    if (readStepsLeft_ > 0) {
        // The reads are made already, at the Delay they were sent with: their steps are only timed here.
        --readStepsLeft_;
        const std::uint32_t inRead = ++readStep_ % StepsPerRead;
        place = inRead == 0   ? StepPlace::FirstOfWrite
                : inRead == 1 ? StepPlace::InWrite
                              : StepPlace::ReadEFalls;
    } else {
        // Steps held back for a frame are sent at the Delay they came with; at a long Delay none are.
        const bool nothingHeld = role == StepRole::Opens || raw_;
        const std::int32_t delay = std::max(delayMicroseconds, 0);
        if (nothingHeld && delay != boardDelay_) {
            SetBoardDelay(delay);
        }
        if (role == StepRole::Opens) {
            raw_ = boardDelay_ >= RawFromMicroseconds;
        } else if (!raw_) {
            place = role == StepRole::EndsRead ? StepPlace::ReadEFalls : StepPlace::InWrite;
        }
        // The board has no stop of its own: it gets no more than SyncEveryNs of work beyond the step it is
        // carrying out, so a stop ends in about that time, or one Delay.
        if (nothingHeld && queuedNs_ > 0 && queuedNs_ + NsBefore(place) > SyncEveryNs) {
            Drain();
        }
    }
    constexpr std::uint64_t NsPerCycle = 1000;  // divided by the cycles a microsecond below
    const std::uint64_t before = cycles_ * NsPerCycle / BRIDGE_CYCLES_PER_MICROSECOND;
    cycles_ += bridge::CyclesBefore(place, static_cast<std::uint32_t>(std::max(boardDelay_, 0)));
    const auto step =
        static_cast<std::int64_t>(cycles_ * NsPerCycle / BRIDGE_CYCLES_PER_MICROSECOND - before);
    queuedNs_ += step;
    return step;
}

std::int64_t BridgeTransport::NsBefore(bridge::StepPlace place) const {
    return static_cast<std::int64_t>(bridge::CyclesBefore(place, static_cast<std::uint32_t>(boardDelay_)) *
                                     1000 / BRIDGE_CYCLES_PER_MICROSECOND);
}

void BridgeTransport::PinsSet(PinLevels levels, LineGroup /*set*/, std::int64_t /*timestampNs*/) {
    ThrowIfLost();
    if (levels.High(PinLevels::RW)) {
        return;  // a read's step: its READ frame made it
    }
    try {
        encoder_.AddStep(bridge::Step{levels.data, levels.lines});
    } catch (const std::invalid_argument& error) {
        throw PortWriteError(std::string("the Arduino bridge cannot take this step: ") + error.what());
    }
    if (raw_) {
        encoder_.Flush();
    }
    SendFramesMade();
}

void BridgeTransport::Drain() {
    encoder_.Flush();
    SendFramesMade();
    Talking([&] { channel_.Finish(waits_.answer); });
    queuedNs_ = 0;
    // The board has made every read: steps of one left untimed belong to a read a stop cut short, and the
    // next steps are another transaction's.
    readStepsLeft_ = 0;
}

std::vector<std::uint8_t> BridgeTransport::ReadPins(PinLevels levels, std::uint32_t count) {
    ThrowIfLost();
    const auto lines = static_cast<std::uint8_t>(levels.lines & (PinLevels::Selects | PinLevels::DI));
    // The board answers a READ once it has made all its reads, and the host takes a board silent for
    // waits_.answer for lost: at a long Delay a READ holds no more reads than SyncEveryNs of the board's
    // time (one at least), so that each answer comes well within that.
    const std::int64_t readNs =
        NsBefore(StepPlace::FirstOfWrite) + NsBefore(StepPlace::InWrite) + NsBefore(StepPlace::ReadEFalls);
    const auto perFrame =
        static_cast<std::uint32_t>(std::clamp<std::int64_t>(SyncEveryNs / readNs, 1, BRIDGE_MAX_READS));
    std::vector<std::uint32_t> chunks;
    for (std::uint32_t left = count; left > 0;) {
        const std::uint32_t chunk = std::min(left, perFrame);
        encoder_.AddRead(lines, static_cast<std::uint8_t>(chunk));
        chunks.push_back(chunk);
        left -= chunk;
    }
    SendFramesMade();
    std::vector<std::uint8_t> bytes;
    Talking([&] {
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            const std::vector<std::uint8_t> read = channel_.AwaitRead();
            if (read.size() != chunks[i]) {
                throw BridgeError(BridgeError::Kind::Garbled, "the board's answer to a read came damaged");
            }
            bytes.insert(bytes.end(), read.begin(), read.end());
        }
    });
    // The board has carried out everything up to the reads; the read's first step is timed already.
    queuedNs_ = 0;
    readStepsLeft_ = count * StepsPerRead - 1;
    readStep_ = 0;
    return bytes;
}

const TransportRow BridgeRow{
    "bridge",
    "bridge[:DEVICE]",
    "only the Arduino bridge; DEVICE names its serial device, such as /dev/ttyACM0",
    nullptr,
    &OpenBridge,
    &BridgeAdvice,
    true,
};

}  // namespace lcd
