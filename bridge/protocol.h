/* SPDX-License-Identifier: GPL-3.0-or-later */
/* The serial protocol between the tool and the Arduino bridge, shared by the firmware (C and assembler)
 * and the host's codec (C++). Only preprocessor constants, so that all three can read it.
 *
 * Every frame, both ways, is [kind, payload..., crc low, crc high], COBS-encoded, then one 0x00: a 0x00
 * ends a frame wherever it comes, so a receiver finds the next frame after any damage. The CRC covers kind
 * and payload, so the CRC run over a whole frame including its two CRC bytes gives 0.
 *
 * A step is one update of the module's pins: a data byte (D0-D7) and a line byte (BRIDGE_LINE_*). */
#ifndef BRIDGE_PROTOCOL_H
#define BRIDGE_PROTOCOL_H

#ifndef BRIDGE_PROTOCOL_VERSION /* the tests build a firmware of another version, to be refused */
#define BRIDGE_PROTOCOL_VERSION 1
#endif
/* The greeting starts with these bytes, so that a board running something else is told apart. */
#define BRIDGE_MAGIC "ks0108"
#define BRIDGE_MAGIC_LENGTH 6

/* Without suffixes, so that the assembler reads them too (C makes them long where int is too short). */
#define BRIDGE_F_CPU 16000000
#define BRIDGE_CYCLES_PER_MICROSECOND (BRIDGE_F_CPU / 1000000)
#define BRIDGE_BAUD 1000000
/* The firmware built for USB serial chips that do not take 1,000,000 baud. */
#define BRIDGE_SLOW_BAUD 500000

#define BRIDGE_FRAME_END 0x00
/* CRC-16 with the polynomial x^16 + x^12 + x^5 + 1 shifted out LSB first (0x8408 reflected), starting
 * at 0xFFFF, no final XOR (the catalogue's CRC-16/MCRF4XX; "123456789" gives 0x6F91). */
#define BRIDGE_CRC_INITIAL 0xFFFF
#define BRIDGE_CRC_POLYNOMIAL_REFLECTED 0x8408

/* The line byte of a step. */
#define BRIDGE_LINE_E 0x01
#define BRIDGE_LINE_DI 0x02  /* high: data, low: instruction */
#define BRIDGE_LINE_CS1 0x04 /* left controller */
#define BRIDGE_LINE_CS2 0x08 /* right controller */
#define BRIDGE_LINE_RW 0x10  /* high: the module drives D0-D7 (read), the board lets go of them */
#define BRIDGE_LINES_ALL 0x1F
#define BRIDGE_LINES_SELECTS (BRIDGE_LINE_CS1 | BRIDGE_LINE_CS2)

/* The pins at power-up: E, D/I, R/W and CS2 low, CS1 high, D0-D7 low (and RST high). */
#define BRIDGE_POWER_UP_DATA 0x00
#define BRIDGE_POWER_UP_LINES BRIDGE_LINE_CS1

/* Host to board. */
#define BRIDGE_HELLO 0x01        /* no payload: stop, forget any error, answer with a greeting */
#define BRIDGE_DELAY 0x02        /* microseconds, 4 bytes little-endian, at most BRIDGE_MAX_DELAY */
#define BRIDGE_STEPS 0x03        /* (data, lines) pairs, 1 to BRIDGE_MAX_STEPS: one step each */
#define BRIDGE_INSTRUCTIONS 0x04 /* (selects, value) pairs, 1 to BRIDGE_MAX_INSTRUCTIONS: 5 steps each */
#define BRIDGE_DATA 0x05         /* selects (CS1/CS2 bits), then 1 to BRIDGE_MAX_RUN bytes: 4 steps each */
#define BRIDGE_READ 0x06         /* lines (CS1/CS2/D-I bits), count 1 to BRIDGE_MAX_READS: 3 steps each */
#define BRIDGE_SYNC 0x07         /* a tag byte: answered with DONE once everything before it is done */

/* Board to host. */
#define BRIDGE_GREETING 0x81  /* magic, version, credits (2 bytes LE), data and lines the pins hold */
#define BRIDGE_CREDIT 0x82    /* bytes freed in the board's buffer, 2 bytes LE */
#define BRIDGE_DONE 0x83      /* the SYNC's tag */
#define BRIDGE_READ_DATA 0x84 /* the bytes a READ sampled, in order */
#define BRIDGE_ERROR 0x85     /* code, detail; the board then ignores everything but HELLO */

#define BRIDGE_ERROR_DAMAGED 1   /* a frame's CRC does not match: detail 0 */
#define BRIDGE_ERROR_MALFORMED 2 /* a frame the board cannot take (kind, length, value): detail its kind */
#define BRIDGE_ERROR_LINE 3      /* the serial line broke a byte (framing, overrun): detail UCSR0A */
#define BRIDGE_ERROR_STEP 4      /* a step changes E together with another line: detail its index */
#define BRIDGE_ERROR_OVERFLOW 5  /* more bytes came than the credits allow: detail how many were lost */

/* Credits: the bytes (COBS-encoded, 0x00 included) the host may send beyond what the board has
 * confirmed. The greeting grants BRIDGE_CREDITS; each CREDIT grants its count again. */
#define BRIDGE_CREDITS 1023
#define BRIDGE_CREDIT_BATCH 128

#define BRIDGE_MAX_RUN 128
#define BRIDGE_MAX_INSTRUCTIONS 64
#define BRIDGE_MAX_STEPS 64
#define BRIDGE_MAX_READS 64
#define BRIDGE_MAX_DELAY 131071
/* kind + selects + BRIDGE_MAX_RUN + CRC; its COBS form adds one byte and the 0x00. */
#define BRIDGE_MAX_FRAME (1 + 1 + BRIDGE_MAX_RUN + 2)
#define BRIDGE_MAX_ENCODED_FRAME (BRIDGE_MAX_FRAME + 2)

/* Timing, in CPU cycles (16 a microsecond). Every step of a write (an instruction's 5, a data byte's 4,
 * a read's 3, a raw step's 1) comes after the Delay plus:
 * - BRIDGE_CYCLES_STEP after the step before it in the same write;
 * - BRIDGE_CYCLES_WRITE after the last step of the write before it in the same frame, for the first
 *   step of a write; and at least that after the last step of the frame before.
 * A read keeps E high for the Delay plus BRIDGE_CYCLES_READ_E_HIGH, and samples D0-D3 and D4-D7
 * BRIDGE_CYCLES_SAMPLE_BEFORE_FALL and one cycle before it lowers E.
 * A step's time is its first pin write; it writes its pins in the cycles that follow, one a cycle (at
 * most five; D4-D7 one cycle after D0-D3). So at a Delay of 0 the controller sees E high 1 us (a read's
 * 1.125 us), E low at least 6.5 us, a cycle of at least 7.5 us, D0-D7 set at least 0.9 us and D/I, CS1,
 * CS2 and R/W 2 us before E rises, and everything held at least 1 us after E falls. */
#define BRIDGE_CYCLES_STEP 16
#define BRIDGE_CYCLES_WRITE 73
#define BRIDGE_CYCLES_READ_E_HIGH 18
#define BRIDGE_CYCLES_SAMPLE_BEFORE_FALL 2

#endif
