// SPDX-License-Identifier: GPL-3.0-or-later
#include "BridgeProtocol.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

namespace lcd::bridge {
namespace {

// COBS: each block of up to 254 non-zero bytes is led by its length plus one; a block shorter than the
// longest stood before a zero, which the last block's place at the frame's end leaves out.
Frame Cobs(std::span<const std::uint8_t> bytes) {
    // out starts with one placeholder for the first block's code byte; codeAt marks where the open
    // block's code goes, and code is that block's length plus one.
    Frame out(1);
    std::size_t codeAt = 0;
    std::uint8_t code = 1;
    for (const std::uint8_t byte : bytes) {
        // A zero closes the block: its code is written back and a fresh placeholder opens the
        // next. For {0x11, 0x00, 0x22} the output is 02 11 02 22 00.
        if (byte == 0) {
            out[codeAt] = code;
            codeAt = out.size();
            out.push_back(0);
            code = 1;
            continue;
        }
        out.push_back(byte);
        // After 254 non-zero bytes the code reaches 0xFF and the block closes without standing for
        // a zero; Uncobs adds no zero after a 0xFF block.
        if (++code == 0xFF) {
            out[codeAt] = code;
            codeAt = out.size();
            out.push_back(0);
            code = 1;
        }
    }
    // The last block's code is written even when the block is empty (code 1), as after a final
    // zero or a full block, so the form always ends on a block.
    out[codeAt] = code;
    out.push_back(BRIDGE_FRAME_END);
    return out;
}

// The bytes a COBS form (its 0x00 left off) stood for, or nothing when it is no COBS form.
std::optional<std::vector<std::uint8_t>> Uncobs(std::span<const std::uint8_t> encoded) {
    std::vector<std::uint8_t> out;
    std::size_t at = 0;
    while (at < encoded.size()) {
        const std::uint8_t code = encoded[at++];
        // at already points past the code, so the block's code - 1 bytes must end within the form;
        // 0x00 cannot be a code, since it only ends frames.
        if (code == 0 || at + code - 1 > encoded.size()) {
            return std::nullopt;
        }
        out.insert(out.end(), encoded.begin() + static_cast<std::ptrdiff_t>(at),
                   encoded.begin() + static_cast<std::ptrdiff_t>(at + code - 1));
        at += code - 1u;
        // A block shorter than 0xFF stood before a zero, except the last, whose zero was the
        // frame's end: 02 11 02 22 decodes to 11 00 22.
        if (code != 0xFF && at < encoded.size()) {
            out.push_back(0);
        }
    }
    return out;
}

Frame MakeFrame(std::uint8_t kind, std::span<const std::uint8_t> payload) {
    std::vector<std::uint8_t> plain{kind};
    plain.insert(plain.end(), payload.begin(), payload.end());
    // The CRC covers the kind and the payload and follows them low byte first; as Crc has no final
    // XOR, running it over the whole gives zero, which ReplyDecoder::Finish checks.
    const std::uint16_t crc = Crc(plain);
    plain.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    plain.push_back(static_cast<std::uint8_t>(crc >> 8));
    return Cobs(plain);
}

void CheckSelects(std::uint8_t selects) {
    if ((selects & ~BRIDGE_LINES_SELECTS) != 0) {
        throw std::invalid_argument("selects hold only CS1 and CS2");
    }
}

bool EChangesWithOthers(Step before, Step after) {
    // XOR marks the lines that differ: going from CS1 to CS1 | E with the same data changes only
    // E, which is allowed; changing the data as well is not.
    const auto changed = static_cast<std::uint8_t>(before.lines ^ after.lines);
    return (changed & LineE) != 0 && ((changed & ~LineE) != 0 || before.data != after.data);
}

std::uint16_t LittleEndian16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    // Low byte first: 0x34 then 0x12 gives 0x1234.
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

}  // namespace

std::uint16_t Crc(std::span<const std::uint8_t> bytes) {
    // Reflected and bitwise: each byte is folded into the low bits and shifted out a bit at a
    // time, the polynomial XORed in whenever a one falls off.
    std::uint16_t crc = BRIDGE_CRC_INITIAL;
    for (const std::uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) != 0 ? static_cast<std::uint16_t>((crc >> 1) ^ BRIDGE_CRC_POLYNOMIAL_REFLECTED)
                                 : static_cast<std::uint16_t>(crc >> 1);
        }
    }
    return crc;
}

Frame EncodeHello() {
    return MakeFrame(BRIDGE_HELLO, {});
}

Frame EncodeDelay(std::uint32_t microseconds) {
    if (microseconds > BRIDGE_MAX_DELAY) {
        throw std::invalid_argument("the Arduino bridge keeps a Delay of at most " +
                                    std::to_string(BRIDGE_MAX_DELAY) + " us");
    }
    // The delay goes low byte first: 1000 us becomes E8 03 00 00.
    const std::uint8_t payload[4] = {
        static_cast<std::uint8_t>(microseconds), static_cast<std::uint8_t>(microseconds >> 8),
        static_cast<std::uint8_t>(microseconds >> 16), static_cast<std::uint8_t>(microseconds >> 24)};
    return MakeFrame(BRIDGE_DELAY, payload);
}

Frame EncodeSteps(std::span<const Step> steps) {
    if (steps.empty() || steps.size() > BRIDGE_MAX_STEPS) {
        throw std::invalid_argument("a steps frame holds 1 to " + std::to_string(BRIDGE_MAX_STEPS) +
                                    " steps");
    }
    std::vector<std::uint8_t> payload;
    for (const Step step : steps) {
        if ((step.lines & ~BRIDGE_LINES_ALL) != 0) {
            throw std::invalid_argument("a step's lines hold only E, D/I, CS1, CS2 and R/W");
        }
        // Each step takes two bytes, data then lines, so the payload is twice the step count.
        payload.push_back(step.data);
        payload.push_back(step.lines);
    }
    return MakeFrame(BRIDGE_STEPS, payload);
}

Frame EncodeInstructions(std::span<const Instruction> instructions) {
    if (instructions.empty() || instructions.size() > BRIDGE_MAX_INSTRUCTIONS) {
        throw std::invalid_argument("an instructions frame holds 1 to " +
                                    std::to_string(BRIDGE_MAX_INSTRUCTIONS) + " instructions");
    }
    std::vector<std::uint8_t> payload;
    for (const Instruction instruction : instructions) {
        // An instruction carries only its chips and its value; the steps around it are the board's
        // expansion, as Encoder::Matches models it.
        CheckSelects(instruction.selects);
        payload.push_back(instruction.selects);
        payload.push_back(instruction.value);
    }
    return MakeFrame(BRIDGE_INSTRUCTIONS, payload);
}

Frame EncodeData(std::uint8_t selects, std::span<const std::uint8_t> bytes) {
    CheckSelects(selects);
    if (bytes.empty() || bytes.size() > BRIDGE_MAX_RUN) {
        throw std::invalid_argument("a data frame holds 1 to " + std::to_string(BRIDGE_MAX_RUN) + " bytes");
    }
    // The selects byte leads, and every byte of the run goes to those same chips.
    std::vector<std::uint8_t> payload{selects};
    payload.insert(payload.end(), bytes.begin(), bytes.end());
    return MakeFrame(BRIDGE_DATA, payload);
}

Frame EncodeRead(std::uint8_t lines, std::uint8_t count) {
    if ((lines & ~(BRIDGE_LINES_SELECTS | LineDI)) != 0) {
        throw std::invalid_argument("a read's lines hold only CS1, CS2 and D/I");
    }
    if (count == 0 || count > BRIDGE_MAX_READS) {
        throw std::invalid_argument("a read frame reads 1 to " + std::to_string(BRIDGE_MAX_READS) + " bytes");
    }
    const std::uint8_t payload[2] = {lines, count};
    return MakeFrame(BRIDGE_READ, payload);
}

Frame EncodeSync(std::uint8_t tag) {
    const std::uint8_t payload[1] = {tag};
    return MakeFrame(BRIDGE_SYNC, payload);
}

std::uint32_t CyclesBefore(StepPlace place, std::uint32_t delayMicroseconds) {
    // The delay, converted to cycles, is added to the fixed cost of the step's place; a value
    // outside the enum gets the delay alone.
    const std::uint32_t delay = delayMicroseconds * BRIDGE_CYCLES_PER_MICROSECOND;
    switch (place) {
        case StepPlace::FirstOfWrite:
            return delay + BRIDGE_CYCLES_WRITE;
        case StepPlace::InWrite:
            return delay + BRIDGE_CYCLES_STEP;
        case StepPlace::ReadEFalls:
            return delay + BRIDGE_CYCLES_READ_E_HIGH;
    }
    return delay;
}

// held_ is the last level asked for, decided_ the level the emitted frames leave on the board;
// both start at what the board holds.
Encoder::Encoder(Step held, std::uint32_t delayMicroseconds)
    : held_(held), decided_(held), delay_(delayMicroseconds) {}

void Encoder::AddStep(Step step) {
    if ((step.lines & ~BRIDGE_LINES_ALL) != 0) {
        throw std::invalid_argument("a step's lines hold only E, D/I, CS1, CS2 and R/W");
    }
    // The check is against held_, the step added last, since the steps leave in the order they are
    // given.
    if (EChangesWithOthers(held_, step)) {
        throw std::invalid_argument(
            "a step may not change E together with another line or with D0-D7: the controller's setup and "
            "hold times need them apart");
    }
    pending_.push_back(step);
    held_ = step;
    // Not final: steps that may still grow into an instruction or a data write stay pending.
    Decide(false);
}

void Encoder::SetDelay(std::uint32_t microseconds) {
    // Encoding first lets an out-of-range delay throw before anything is flushed; the flushed
    // steps are counted with the old delay, the one they run under.
    Frame frame = EncodeDelay(microseconds);
    Flush();
    frames_.push_back(std::move(frame));
    delay_ = microseconds;
}

void Encoder::AddRead(std::uint8_t lines, std::uint8_t count) {
    Frame frame = EncodeRead(lines, count);
    Flush();
    frames_.push_back(std::move(frame));
    // Each byte read is counted at three places: as a write's first step, as a step within it, and
    // where E falls.
    for (std::uint8_t i = 0; i < count; ++i) {
        Count(StepPlace::FirstOfWrite);
        Count(StepPlace::InWrite);
        Count(StepPlace::ReadEFalls);
    }
    // After a read the board holds the read's lines with R/W set and the data as it was; held_ and
    // decided_ both take that, so later matching starts from it.
    decided_ = held_ = Step{held_.data, static_cast<std::uint8_t>(lines | LineRW)};
}

void Encoder::AddSync(std::uint8_t tag) {
    // Flushing first puts the SYNC after every step added before it, so its DONE means they were
    // carried out.
    Flush();
    frames_.push_back(EncodeSync(tag));
}

void Encoder::Flush() {
    // Decide(true) empties pending_ and CloseRun turns the open run into a frame, so frames_ then
    // holds everything added.
    Decide(true);
    CloseRun();
}

std::vector<Frame> Encoder::TakeFrames() {
    return std::exchange(frames_, {});
}

std::vector<std::uint32_t> Encoder::TakeStepCycles() {
    return std::exchange(cycles_, {});
}

// Whether the first `length` pending steps agree with an instruction's (or a data byte's) sequence as the
// board expands it from the levels decided so far.
bool Encoder::Matches(std::size_t length, bool instruction) const {
    // The first step must keep E and R/W low, have D/I low for an instruction or high for data,
    // and repeat the data already decided.
    const Step first = pending_[0];
    const std::uint8_t lines = first.lines;
    if ((lines & (LineE | LineRW)) != 0 || ((lines & LineDI) != 0) == instruction ||
        first.data != decided_.data) {
        return false;
    }
    // With one pending step only the first is compared, so this value does not matter.
    const std::uint8_t value = length > 1 ? pending_[1].data : 0;
    // The board's expansion: set the value, raise E, lower E, then, for an instruction only, clear
    // the data to 0; a data write stops after the fourth step.
    const Step sequence[5] = {
        first, {value, lines}, {value, static_cast<std::uint8_t>(lines | LineE)}, {value, lines}, {0, lines}};
    return std::equal(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(length), sequence);
}

void Encoder::Decide(bool final) {
    while (!pending_.empty()) {
        const std::size_t have = std::min<std::size_t>(pending_.size(), 5);
        const std::uint8_t selects = pending_[0].lines & BRIDGE_LINES_SELECTS;
        // A full five-step instruction is tried first, then a four-step data write; their
        // different D/I keeps both from matching the same steps.
        if (have == 5 && Matches(5, true)) {
            Emit(Run::Instructions, selects, pending_[1].data);
            pending_.erase(pending_.begin(), pending_.begin() + 5);
        } else if (have >= 4 && Matches(4, false)) {
            Emit(Run::Data, selects, pending_[1].data);
            pending_.erase(pending_.begin(), pending_.begin() + 4);
        } else if (!final && (Matches(have, true) || Matches(have, false))) {
            // Three pending steps that begin an instruction, say, wait here for more; when final,
            // they go out as raw steps instead.
            return;  // may yet become one
        } else {
            // A step that starts no sequence goes out raw, and matching starts again from the
            // next.
            EmitRaw(pending_.front());
            pending_.erase(pending_.begin());
        }
    }
}

void Encoder::Emit(Run run, std::uint8_t selects, std::uint8_t byte) {
    // An instructions run closes at its size limit; a data run also closes when the chips change,
    // since a data frame names one set of selects.
    const bool full = run == Run::Instructions ? runInstructions_.size() == BRIDGE_MAX_INSTRUCTIONS
                                               : runSelects_ != selects || runBytes_.size() == BRIDGE_MAX_RUN;
    if (run_ != run || full) {
        CloseRun();
        run_ = run;
        runSelects_ = selects;
    }
    if (run == Run::Instructions) {
        runInstructions_.push_back(Instruction{selects, byte});
    } else {
        runBytes_.push_back(byte);
    }
    Count(StepPlace::FirstOfWrite);
    // An instruction is five steps and a data write four: the first, then four or three more.
    for (int i = 0; i < (run == Run::Instructions ? 4 : 3); ++i) {
        Count(StepPlace::InWrite);
    }
    // What the board is left with: an instruction clears the data and leaves D/I low, a data write
    // leaves its byte on the data lines with D/I high.
    const auto lines = static_cast<std::uint8_t>(run == Run::Data ? selects | LineDI : selects);
    decided_ = Step{run == Run::Instructions ? std::uint8_t{0} : byte, lines};
}

void Encoder::EmitRaw(Step step) {
    // A new steps run begins when a run of another kind is open or this one is full.
    if (run_ != Run::Steps || runSteps_.size() == BRIDGE_MAX_STEPS) {
        CloseRun();
        run_ = Run::Steps;
    }
    runSteps_.push_back(step);
    Count(StepPlace::FirstOfWrite);
    decided_ = step;
}

void Encoder::CloseRun() {
    switch (run_) {
        case Run::None:
            break;
        case Run::Steps:
            frames_.push_back(EncodeSteps(runSteps_));
            break;
        case Run::Instructions:
            frames_.push_back(EncodeInstructions(runInstructions_));
            break;
        case Run::Data:
            frames_.push_back(EncodeData(runSelects_, runBytes_));
            break;
    }
    // Every buffer is cleared whichever run was open, ready for the next.
    run_ = Run::None;
    runBytes_.clear();
    runInstructions_.clear();
    runSteps_.clear();
}

void Encoder::Count(StepPlace place) {
    // One entry per step, at the delay in force when it was counted.
    cycles_.push_back(CyclesBefore(place, delay_));
}

std::string DescribeBoardError(BoardError error) {
    switch (error.code) {
        case BRIDGE_ERROR_DAMAGED:
            return "the board received a damaged frame (a wrong baud rate or a bad cable)";
        case BRIDGE_ERROR_MALFORMED:
            return "the board refused a frame of kind " + std::to_string(error.detail) +
                   " (its firmware may be of another version)";
        case BRIDGE_ERROR_LINE:
            return "the board's serial line broke a byte (a wrong baud rate or a bad cable)";
        case BRIDGE_ERROR_STEP:
            return "the board refused step " + std::to_string(error.detail) +
                   " of a frame: it changes E together with another line";
        case BRIDGE_ERROR_OVERFLOW:
            return "the board dropped " + std::to_string(error.detail) +
                   " bytes: more came than it had room for";
    }
    // Codes not listed are still reported, by number.
    return "the board reported error " + std::to_string(error.code);
}

std::vector<Reply> ReplyDecoder::Take(std::span<const std::uint8_t> bytes) {
    // No reply is longer than the longest frame: past it, the bytes up to the next 0x00 are damage, told at
    // once rather than waited for, so that a board that never ends a frame is not waited on for ever.
    constexpr std::size_t LongestFrame = BRIDGE_MAX_ENCODED_FRAME - 1;  // without its 0x00
    std::vector<Reply> replies;
    for (const std::uint8_t byte : bytes) {
        if (byte == BRIDGE_FRAME_END) {
            // Back-to-back 0x00 bytes end no frame, as an empty raw_ is skipped; each 0x00 also
            // ends a skip.
            if (!raw_.empty()) {
                Finish(replies);
            }
            skipping_ = false;
        } else if (!skipping_) {
            raw_.push_back(byte);
            // One byte over the longest frame reports it Garbled at once and drops the rest up to
            // the next 0x00.
            if (raw_.size() > LongestFrame) {
                replies.emplace_back(Garbled{raw_.size()});
                raw_.clear();
                skipping_ = true;
            }
        }
    }
    return replies;
}

void ReplyDecoder::Finish(std::vector<Reply>& replies) {
    // The length counts the frame's 0x00 too.
    const std::size_t length = raw_.size() + 1;
    const std::optional<std::vector<std::uint8_t>> plain = Uncobs(raw_);
    raw_.clear();
    // At least three bytes are needed: the kind and the CRC's two; a CRC over the whole that is
    // not zero means damage.
    if (!plain || plain->size() < 3 || Crc(*plain) != 0) {
        replies.emplace_back(Garbled{length});
        return;
    }
    const std::uint8_t kind = (*plain)[0];
    const std::vector<std::uint8_t> payload(plain->begin() + 1, plain->end() - 2);
    const std::size_t size = payload.size();
    // Every version's greeting starts with the magic and the version; the rest is this version's.
    const std::size_t at = BRIDGE_MAGIC_LENGTH;
    // Each kind is accepted only with its exact payload size (a read's data with at least one
    // byte); anything else is reported Garbled.
    if (kind == BRIDGE_GREETING && size > at &&
        std::equal(payload.begin(), payload.begin() + at, BRIDGE_MAGIC)) {
        if (payload[at] != BRIDGE_PROTOCOL_VERSION) {
            // A greeting of another version gives only its version, with no credits, so the
            // channel can name the version it met.
            replies.emplace_back(Greeting{payload[at], 0, Step{}});
        } else if (size == at + 5) {
            // This version's greeting is the magic, the version, two bytes of credits low byte
            // first, then the step the board holds: data, then lines.
            replies.emplace_back(Greeting{payload[at], LittleEndian16(payload, at + 1),
                                          Step{payload[at + 3], payload[at + 4]}});
        } else {
            replies.emplace_back(Garbled{length});
        }
    } else if (kind == BRIDGE_CREDIT && size == 2) {
        replies.emplace_back(Credit{LittleEndian16(payload, 0)});
    } else if (kind == BRIDGE_DONE && size == 1) {
        replies.emplace_back(Done{payload[0]});
    } else if (kind == BRIDGE_READ_DATA && size >= 1) {
        replies.emplace_back(ReadData{payload});
    } else if (kind == BRIDGE_ERROR && size == 2) {
        replies.emplace_back(BoardError{payload[0], payload[1]});
    } else {
        replies.emplace_back(Garbled{length});
    }
}

}  // namespace lcd::bridge
