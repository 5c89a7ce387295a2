/* SPDX-License-Identifier: GPL-3.0-or-later */
/* The Arduino bridge: the tool's frames in over the serial line, the module's pins out. The main loop
 * takes one whole frame at a time, checks it, carries it out and answers; see the README's "The Arduino
 * bridge" for the protocol. After any error the board carries out nothing until the host greets it again
 * (HELLO), so nothing after a damaged frame reaches the module. */
#include <avr/interrupt.h>
#include <stdint.h>
#include <string.h>

#include "../protocol.h"
#include "bus.h"
#include "frames.h"
#include "serial.h"

static uint8_t halted;
static uint16_t unreported; /* ring bytes decoded and not yet given back as credits */

static void greet(void) {
    const uint16_t credits = (uint16_t)(BRIDGE_CREDITS - serial_waiting());
    uint8_t greeting[BRIDGE_MAGIC_LENGTH + 5];
    memcpy(greeting, BRIDGE_MAGIC, BRIDGE_MAGIC_LENGTH);
    uint8_t* const after_magic = greeting + BRIDGE_MAGIC_LENGTH;
    after_magic[0] = BRIDGE_PROTOCOL_VERSION;
    after_magic[1] = (uint8_t)credits;
    after_magic[2] = (uint8_t)(credits >> 8);
    after_magic[3] = bus_held_data();
    after_magic[4] = bus_held_lines();
    serial_send_frame(BRIDGE_GREETING, greeting, sizeof greeting);
}

static void fail(uint8_t code, uint8_t detail) {
    if (!halted) {
        const uint8_t error[2] = {code, detail};
        serial_send_frame(BRIDGE_ERROR, error, sizeof error);
        halted = 1;
    }
}

static void give_credits(void) {
    if (unreported >= BRIDGE_CREDIT_BATCH || (unreported != 0 && serial_waiting() == 0)) {
        const uint8_t credit[2] = {(uint8_t)unreported, (uint8_t)(unreported >> 8)};
        serial_send_frame(BRIDGE_CREDIT, credit, sizeof credit);
        unreported = 0;
    }
}

static uint8_t is_selects(uint8_t lines) {
    return (lines & (uint8_t)~BRIDGE_LINES_SELECTS) == 0;
}

/* Carries out a frame whose CRC held; returns 0 when its kind, length or values are not ones the board
 * takes (nothing of it is then carried out). */
static uint8_t carry_out(uint8_t kind, uint8_t* payload, uint8_t length) {
    static uint8_t samples[BRIDGE_MAX_READS];
    switch (kind) {
        case BRIDGE_HELLO:
            if (length != 0) {
                return 0;
            }
            halted = 0;
            serial_take_line_faults();
            serial_take_dropped();
            unreported = 0;
            greet();
            return 1;
        case BRIDGE_DELAY: {
            if (length != 4) {
                return 0;
            }
            const uint32_t microseconds = payload[0] | (uint32_t)payload[1] << 8 |
                                          (uint32_t)payload[2] << 16 | (uint32_t)payload[3] << 24;
            if (microseconds > BRIDGE_MAX_DELAY) {
                return 0;
            }
            bus_set_delay(microseconds);
            return 1;
        }
        case BRIDGE_STEPS: {
            const uint8_t count = length / 2;
            if (length % 2 != 0 || count == 0 || count > BRIDGE_MAX_STEPS) {
                return 0;
            }
            const uint8_t bad = bus_first_bad_step(payload, count);
            if (bad != 0) {
                fail(BRIDGE_ERROR_STEP, (uint8_t)(bad - 1));
                return 1;
            }
            bus_steps(payload, count);
            return 1;
        }
        case BRIDGE_INSTRUCTIONS: {
            const uint8_t count = length / 2;
            if (length % 2 != 0 || count == 0 || count > BRIDGE_MAX_INSTRUCTIONS) {
                return 0;
            }
            for (uint8_t i = 0; i < count; ++i) {
                if (!is_selects(payload[2 * i])) {
                    return 0;
                }
            }
            bus_instructions(payload, count);
            return 1;
        }
        case BRIDGE_DATA:
            if (length < 2 || length - 1 > BRIDGE_MAX_RUN || !is_selects(payload[0])) {
                return 0;
            }
            bus_data(payload[0], payload + 1, (uint8_t)(length - 1));
            return 1;
        case BRIDGE_READ:
            if (length != 2 || !is_selects(payload[0] & (uint8_t)~BRIDGE_LINE_DI) || payload[1] == 0 ||
                payload[1] > BRIDGE_MAX_READS) {
                return 0;
            }
            bus_reads(payload[0], samples, payload[1]);
            serial_send_frame(BRIDGE_READ_DATA, samples, payload[1]);
            return 1;
        case BRIDGE_SYNC:
            if (length != 1) {
                return 0;
            }
            serial_send_frame(BRIDGE_DONE, payload, 1);
            return 1;
        default:
            return 0;
    }
}

static void take_frame(void) {
    const uint8_t kind = decoder_frame[0];
    if (!halted || kind == BRIDGE_HELLO) {
        if (!carry_out(kind, decoder_frame + 1, (uint8_t)(decoder_length - 3))) {
            fail(BRIDGE_ERROR_MALFORMED, kind);
        }
    }
    frames_reset();
}

int main(void) {
    bus_start();
    serial_start();
    frames_reset();
    greet();
    sei();
    for (;;) {
        serial_send_pending();
        const uint8_t line_faults = serial_take_line_faults();
        if (line_faults != 0) {
            fail(BRIDGE_ERROR_LINE, line_faults);
        }
        const uint8_t dropped = serial_take_dropped();
        if (dropped != 0) {
            fail(BRIDGE_ERROR_OVERFLOW, dropped);
        }
        const enum frame_state state = frames_next(&unreported);
        if (state == FRAME_READY) {
            take_frame();
        } else if (state == FRAME_DAMAGED) {
            fail(BRIDGE_ERROR_DAMAGED, 0);
        }
        give_credits();
    }
}
