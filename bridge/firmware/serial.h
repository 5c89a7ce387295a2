/* SPDX-License-Identifier: GPL-3.0-or-later */
/* The serial line: bytes in through the receive ring (filled by the receive interrupt and the runs' polls),
 * frames out through the transmit ring (emptied here and by the runs). */
#ifndef BRIDGE_SERIAL_H
#define BRIDGE_SERIAL_H

#include <stdint.h>

/* The line at the build's rate, 8 data bits, no parity, one stop bit, the receive interrupt on. */
void serial_start(void);

/* The receive ring. The head moves as bytes come; the tail is where the next byte to decode is, and tells
 * the interrupt how far it may fill. */
const uint8_t* serial_head(void);
const uint8_t* serial_tail(void);
void serial_set_tail(const uint8_t* tail);
uint16_t serial_waiting(void); /* bytes received and not yet decoded */

/* What went wrong on the line since last asked: the UCSR0A error bits (FE0, DOR0, UPE0) seen with a byte,
 * and the bytes dropped for want of room. Each call clears what it reports. */
uint8_t serial_take_line_faults(void);
uint8_t serial_take_dropped(void);

/* A reply: [kind, payload, CRC] encoded and queued whole, waiting for room if need be. */
void serial_send_frame(uint8_t kind, const uint8_t* payload, uint8_t length);
/* One queued byte out, if the line can take it. */
void serial_send_pending(void);

#endif
