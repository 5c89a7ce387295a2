/* SPDX-License-Identifier: GPL-3.0-or-later */
/* Which module pin is on which ATmega328P port bit: the wiring the Arduino KS0108 libraries document for
 * the Uno (and the Nano, whose pins carry the same names), so a module already wired for them works
 * unchanged. This is the one table of it; the firmware derives everything else from it.
 *
 *   module pin   port bit   Arduino pin
 *   DB0-DB3      PB0-PB3    8, 9, 10, 11
 *   DB4-DB7      PD4-PD7    4, 5, 6, 7
 *   CS1          PC0        A0
 *   CS2          PC1        A1
 *   R/W          PC2        A2
 *   D/I (RS)     PC3        A3
 *   E            PC4        A4
 *   RST          PC5        A5 (held high; optional)
 *
 * Each half of the data byte keeps its bit positions on its port (DB0 is bit 0 of PORTB, DB4 bit 4 of
 * PORTD), so a data byte reaches its pins by one masked write to each port. The other bits of PORTB and
 * PORTD stay low: PB4 and PB5 (pin 13's LED) are unused, PD0 and PD1 belong to the serial line. */
#ifndef BRIDGE_PINS_H
#define BRIDGE_PINS_H

#define PINS_DATA_LOW_MASK 0x0F  /* DB0-DB3 on PORTB */
#define PINS_DATA_HIGH_MASK 0xF0 /* DB4-DB7 on PORTD */

#define PINS_CS1_BIT 0 /* PORTC */
#define PINS_CS2_BIT 1
#define PINS_RW_BIT 2
#define PINS_DI_BIT 3
#define PINS_E_BIT 4
#define PINS_RST_BIT 5

#define PINS_CONTROL_MASK 0x3F /* PC0-PC5 */

#endif
