/* SPDX-License-Identifier: GPL-3.0-or-later */
/* The module's pins: the levels they hold, the Delay, and the frames' writes carried out on them (by the
 * cycle-exact runs of runs.S). Each function takes a checked frame's values and returns once its last
 * step is out. */
#ifndef BRIDGE_BUS_H
#define BRIDGE_BUS_H

#include <stdint.h>

/* Pins to their power-up levels (protocol.h), Timer1 counting every cycle. */
void bus_start(void);

/* The levels the pins hold (D0-D7 as the board drives them when R/W is low). */
uint8_t bus_held_data(void);
uint8_t bus_held_lines(void);

void bus_set_delay(uint32_t microseconds);

/* 0 when every (data, lines) pair is a step the board takes; otherwise the index of the first that is
 * not, plus one: a step whose lines hold bits beyond BRIDGE_LINES_ALL, or that changes E together with
 * another line or with D0-D7 (the controller's setup and hold times need them apart). */
uint8_t bus_first_bad_step(const uint8_t* pairs, uint8_t count);
/* The steps, as checked; the pairs are overwritten. */
void bus_steps(uint8_t* pairs, uint8_t count);

void bus_data(uint8_t selects, const uint8_t* bytes, uint8_t count);
/* From (selects, value) pairs, whose selects hold only CS1 and CS2; the pairs are overwritten. */
void bus_instructions(uint8_t* pairs, uint8_t count);
void bus_reads(uint8_t lines, uint8_t* into, uint8_t count);

#endif
