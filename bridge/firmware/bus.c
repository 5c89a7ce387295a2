/* SPDX-License-Identifier: GPL-3.0-or-later */
#include "bus.h"

#include <avr/interrupt.h>
#include <avr/io.h>

#include "../protocol.h"
#include "pins.h"

/* runs.S */
uint16_t bridge_run_data(uint16_t due, const uint8_t* bytes, uint8_t count, uint8_t portc);
/* Each run in runs.S starts at the Timer1 count `due` and returns a count; its caller adds one
   span per write to that count to get the next frame's due time. */
uint16_t bridge_run_instructions(uint16_t due, const uint8_t* pairs, uint8_t count);
uint16_t bridge_run_reads(uint16_t due, uint8_t* into, uint8_t count, uint8_t portc);
uint16_t bridge_run_steps(uint16_t due, const uint8_t* pairs, uint8_t count);

/* Read by runs.S: the Delay as pairs of microseconds and an odd one, and the PORTB and PORTD bits of
 * the data byte the pins hold. */
uint16_t bridge_delay_pairs;
/* bus_set_delay splits the Delay so that, for example, 5 µs becomes 2 pairs and an odd 1. */
uint8_t bridge_delay_odd;
uint8_t bridge_port_b;
uint8_t bridge_port_d;

/* The Delay in clock cycles, added to every write and step span below. */
static uint32_t delay_cycles;
static uint8_t data;
/* The held levels in protocol line bits (BRIDGE_LINE_*), not in PORTC bits; portc_for turns them
   into PORTC bits when needed. */
static uint8_t lines;
/* Timer1's due time for the next frame's first write, as runs.S counts it: BRIDGE_CYCLES_WRITE after the
 * last step of the frame before. */
static uint16_t due;

/* RST is set in every result, so the reset pin stays high whatever the lines say; for example, E
   with CS1 gives the RST, E and CS1 bits. */
static uint8_t portc_for(uint8_t step_lines) {
    uint8_t portc = _BV(PINS_RST_BIT);
    if (step_lines & BRIDGE_LINE_E) {
        portc |= _BV(PINS_E_BIT);
    }
    if (step_lines & BRIDGE_LINE_DI) {
        portc |= _BV(PINS_DI_BIT);
    }
    if (step_lines & BRIDGE_LINE_CS1) {
        portc |= _BV(PINS_CS1_BIT);
    }
    if (step_lines & BRIDGE_LINE_CS2) {
        portc |= _BV(PINS_CS2_BIT);
    }
    if (step_lines & BRIDGE_LINE_RW) {
        portc |= _BV(PINS_RW_BIT);
    }
    return portc;
}

/* Only records the levels for runs.S and the getters; it never writes the ports. */
static void hold(uint8_t new_data, uint8_t new_lines) {
    data = new_data;
    lines = new_lines;
    bridge_port_b = data & PINS_DATA_LOW_MASK;
    bridge_port_d = data & PINS_DATA_HIGH_MASK;
}

/* Port levels are written before the DDR registers turn the pins into outputs, so no pin drives
   another level first; CS10 alone makes Timer1 count every cycle, and `due` starting at TCNT1 lets
   the first frame go at once. */
void bus_start(void) {
    hold(BRIDGE_POWER_UP_DATA, BRIDGE_POWER_UP_LINES);
    PORTB = bridge_port_b;
    PORTD = bridge_port_d;
    PORTC = portc_for(lines);
    DDRB = PINS_DATA_LOW_MASK;
    DDRD = PINS_DATA_HIGH_MASK;
    DDRC = PINS_CONTROL_MASK;
    TCCR1A = 0;
    TCCR1B = _BV(CS10);
    bus_set_delay(0);
    due = TCNT1;
}

uint8_t bus_held_data(void) {
    return data;
}

uint8_t bus_held_lines(void) {
    return lines;
}

void bus_set_delay(uint32_t microseconds) {
    bridge_delay_pairs = (uint16_t)(microseconds >> 1);
    bridge_delay_odd = (uint8_t)(microseconds & 1);
    delay_cycles = microseconds * BRIDGE_CYCLES_PER_MICROSECOND;
}

/* Each step is compared with the one before it, the first with the held levels, so a step that
   flips E and D/I together is reported as its index plus one. */
uint8_t bus_first_bad_step(const uint8_t* pairs, uint8_t count) {
    uint8_t before_data = data;
    uint8_t before_lines = lines;
    for (uint8_t i = 0; i < count; ++i) {
        const uint8_t step_data = pairs[2 * i];
        const uint8_t step_lines = pairs[2 * i + 1];
        const uint8_t changed = step_lines ^ before_lines;
        if ((step_lines & ~BRIDGE_LINES_ALL) ||
            ((changed & BRIDGE_LINE_E) && ((changed & ~BRIDGE_LINE_E) || step_data != before_data))) {
            return (uint8_t)(i + 1);
        }
        before_data = step_data;
        before_lines = step_lines;
    }
    return 0;
}

/* From the first step of one write to the first of the next, within a frame. */
static uint32_t write_span(uint32_t steps_after_first) {
    /* For example, a write of 3 steps after its first gives BRIDGE_CYCLES_WRITE + delay + 3 ×
       (BRIDGE_CYCLES_STEP + delay). */
    return BRIDGE_CYCLES_WRITE + delay_cycles + steps_after_first * (BRIDGE_CYCLES_STEP + delay_cycles);
}

void bus_steps(uint8_t* pairs, uint8_t count) {
    /* The last pair is read before the loop below turns its lines into PORTC bits, so hold() gets
       protocol bits; count is at least 1 here. */
    const uint8_t last_data = pairs[2 * (count - 1)];
    const uint8_t last_lines = pairs[2 * (count - 1) + 1];
    for (uint8_t i = 0; i < count; ++i) {
        pairs[2 * i + 1] = portc_for(pairs[2 * i + 1]);
    }
    /* Interrupts stay off while the run is cycle-exact; due wraps in 16 bits as Timer1 does. */
    cli();
    const uint16_t kept = bridge_run_steps(due, pairs, count);
    sei();
    due = (uint16_t)(kept + count * write_span(0));
    hold(last_data, last_lines);
}

void bus_data(uint8_t selects, const uint8_t* bytes, uint8_t count) {
    const uint8_t write_lines = (uint8_t)(selects | BRIDGE_LINE_DI);
    cli();
    const uint16_t kept = bridge_run_data(due, bytes, count, portc_for(write_lines));
    sei();
    /* Each data byte costs a write with 3 steps after its first. */
    due = (uint16_t)(kept + count * write_span(3));
    hold(bytes[count - 1], write_lines);
}

void bus_instructions(uint8_t* pairs, uint8_t count) {
    /* Read before the loop swaps each pair into the (value, PORTC) order runs.S takes. */
    const uint8_t last_selects = pairs[2 * (count - 1)];
    for (uint8_t i = 0; i < count; ++i) {
        const uint8_t selects = pairs[2 * i];
        pairs[2 * i] = pairs[2 * i + 1];
        pairs[2 * i + 1] = portc_for(selects);
    }
    cli();
    const uint16_t kept = bridge_run_instructions(due, pairs, count);
    sei();
    due = (uint16_t)(kept + count * write_span(4));
    hold(0, last_selects);
}

void bus_reads(uint8_t read_lines, uint8_t* into, uint8_t count) {
    /* R/W stays high, and the held data byte is kept, since the reads do not change what the board
       drives. */
    const uint8_t held = (uint8_t)(read_lines | BRIDGE_LINE_RW);
    cli();
    const uint16_t kept = bridge_run_reads(due, into, count, portc_for(held));
    sei();
    const uint32_t span =
        write_span(0) + BRIDGE_CYCLES_STEP + delay_cycles + BRIDGE_CYCLES_READ_E_HIGH + delay_cycles;
    due = (uint16_t)(kept + count * span);
    hold(data, held);
}
