/* SPDX-License-Identifier: GPL-3.0-or-later */
/* Where the serial buffers sit in SRAM. Included by the C files and the assembler ones.
 *
 * The receive ring fills 0x400-0x7FF, so an address wraps by keeping its low ten bits (no branch); the
 * transmit ring fills 0x380-0x3FF, its index being the low byte of the address (0x80-0xFF). The stack
 * has 0x800-0x8FF above them; .data and .bss must end below 0x380, which the build checks (the rings
 * are sections at fixed addresses, see CheckFirmwareLayout.cmake). */
#ifndef BRIDGE_LAYOUT_H
#define BRIDGE_LAYOUT_H

#define LAYOUT_RX_RING 0x0400
#define LAYOUT_RX_RING_SIZE 1024
#define LAYOUT_RX_WRAP_MASK 0x03 /* on the address's high byte */
#define LAYOUT_RX_HIGH 0x04
#define LAYOUT_TX_RING 0x0380
#define LAYOUT_TX_RING_SIZE 128
#define LAYOUT_TX_HIGH 0x03
#define LAYOUT_TX_LOW_BIT 0x80 /* set in every index */

#endif
