// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The Arduino bridge's protocol on the host's side: steps, Delays, reads and syncs in, frames out; the
// board's replies in, greetings, credits, read bytes and errors out. Pure: no I/O, no clocks. The constants
// are bridge/protocol.h's, which the firmware includes too; the README's "The Arduino bridge" describes
// the protocol.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "bridge/protocol.h"

namespace lcd::bridge {

// One update of the module's pins: D0-D7 and the line byte (LineE ... LineRW).
struct Step {
    std::uint8_t data = 0;
    std::uint8_t lines = 0;
    friend constexpr bool operator==(Step, Step) = default;
};

inline constexpr std::uint8_t LineE = BRIDGE_LINE_E;
inline constexpr std::uint8_t LineDI = BRIDGE_LINE_DI;
inline constexpr std::uint8_t LineCS1 = BRIDGE_LINE_CS1;
inline constexpr std::uint8_t LineCS2 = BRIDGE_LINE_CS2;
inline constexpr std::uint8_t LineRW = BRIDGE_LINE_RW;

inline constexpr Step PowerUpLevels{BRIDGE_POWER_UP_DATA, BRIDGE_POWER_UP_LINES};

// An instruction byte to the controllers its selects (LineCS1, LineCS2) name.
struct Instruction {
    std::uint8_t selects = 0;
    std::uint8_t value = 0;
    friend constexpr bool operator==(Instruction, Instruction) = default;
};

// A frame as it goes on the line: COBS-encoded, its CRC included, ending in 0x00.
using Frame = std::vector<std::uint8_t>;

// The protocol's CRC (CRC-16/MCRF4XX) of bytes.
std::uint16_t Crc(std::span<const std::uint8_t> bytes);

Frame EncodeHello();
// Throws std::invalid_argument past BRIDGE_MAX_DELAY microseconds.
Frame EncodeDelay(std::uint32_t microseconds);
// The frames below throw std::invalid_argument for a count or a value the board refuses.
Frame EncodeSteps(std::span<const Step> steps);
Frame EncodeInstructions(std::span<const Instruction> instructions);
Frame EncodeData(std::uint8_t selects, std::span<const std::uint8_t> bytes);
Frame EncodeRead(std::uint8_t lines, std::uint8_t count);
Frame EncodeSync(std::uint8_t tag);

// The cycles (16 a microsecond) the board keeps before a step: the Delay plus its own cost, which is
// BRIDGE_CYCLES_WRITE before the first step of a write (at least that before a frame's first) and
// BRIDGE_CYCLES_STEP before the others (BRIDGE_CYCLES_READ_E_HIGH before a read's E falls).
enum class StepPlace { FirstOfWrite, InWrite, ReadEFalls };
std::uint32_t CyclesBefore(StepPlace place, std::uint32_t delayMicroseconds);

// Turns the display bus's steps into the fewest frames that give the module the same levels: an
// instruction's five steps (lines set, D0-D7 = value, E high, E low, D0-D7 = 0) and a data byte's four
// (lines set, D0-D7 = byte, E high, E low) are framed as the board expands them, consecutive instructions
// in one frame, consecutive data bytes to the same controllers in one; any other step goes as a raw step. A
// step is held back until it is known whether it starts such a sequence, so Flush before waiting for the
// board.
class Encoder {
  public:
    // held: the levels the board's pins hold now (its greeting says).
    explicit Encoder(Step held, std::uint32_t delayMicroseconds = 0);

    // Throws std::invalid_argument for a step the board refuses: lines beyond LineRW, or E changing
    // together with another line or with D0-D7.
    void AddStep(Step step);
    // The steps before it are flushed first.
    void SetDelay(std::uint32_t microseconds);
    void AddRead(std::uint8_t lines, std::uint8_t count);
    void AddSync(std::uint8_t tag);
    // Every step taken goes into a frame, and the frame under way is closed.
    void Flush();

    // Frames completed since the last call, in order.
    std::vector<Frame> TakeFrames();
    // For each step carried out by those frames (a read's three included), in order: the cycles the
    // board keeps before it.
    std::vector<std::uint32_t> TakeStepCycles();
    // The levels once everything taken is carried out (D0-D7 as the board would drive them).
    Step Held() const { return held_; }

  private:
    enum class Run { None, Steps, Instructions, Data };
    void Decide(bool final);
    bool Matches(std::size_t length, bool instruction) const;
    void Emit(Run run, std::uint8_t selects, std::uint8_t byte);
    void EmitRaw(Step step);
    void CloseRun();
    void Count(StepPlace place);

    Step held_;
    Step decided_;  // the levels after the steps already framed
    std::uint32_t delay_;
    std::vector<Step> pending_;
    Run run_ = Run::None;
    std::uint8_t runSelects_ = 0;
    std::vector<std::uint8_t> runBytes_;
    std::vector<Instruction> runInstructions_;
    std::vector<Step> runSteps_;
    std::vector<Frame> frames_;
    std::vector<std::uint32_t> cycles_;
};

// The board's replies. A greeting of another protocol version carries only its version.
struct Greeting {
    std::uint8_t version = 0;
    std::uint16_t credits = 0;
    Step held;
};
struct Credit {
    std::uint16_t bytes = 0;
};
struct Done {
    std::uint8_t tag = 0;
};
struct ReadData {
    std::vector<std::uint8_t> bytes;
};
struct BoardError {
    std::uint8_t code = 0;
    std::uint8_t detail = 0;
};
// Bytes that made no reply: a damaged frame, one of an unknown kind or length, or no frame at all (a board
// running something else, or at another baud rate).
struct Garbled {
    std::size_t bytes = 0;
};
using Reply = std::variant<Greeting, Credit, Done, ReadData, BoardError, Garbled>;

// What a board error means, in words, as a message can show it.
std::string DescribeBoardError(BoardError error);

// Takes the board's bytes as they come and returns the replies they complete.
class ReplyDecoder {
  public:
    std::vector<Reply> Take(std::span<const std::uint8_t> bytes);

  private:
    void Finish(std::vector<Reply>& replies);

    std::vector<std::uint8_t> raw_;  // the frame under way, as it came
    bool skipping_ = false;          // a frame too long for a reply, until its 0x00
};

}  // namespace lcd::bridge
