/* SPDX-License-Identifier: GPL-3.0-or-later */
#include "serial.h"

#include <avr/interrupt.h>
#include <avr/io.h>
#include <util/atomic.h>
#include <util/crc16.h>

#include "../protocol.h"
#include "layout.h"

#if !defined(F_CPU) || F_CPU != BRIDGE_F_CPU
#error "the firmware is built for the ATmega328P at 16 MHz: F_CPU must be 16000000"
#endif
#ifndef BRIDGE_FIRMWARE_BAUD
#define BRIDGE_FIRMWARE_BAUD BRIDGE_BAUD
#endif
/* Double speed (U2X0): the rate is F_CPU / (8 * (UBRR0 + 1)), exact for 1,000,000 and 500,000 baud. */
#if (F_CPU % (8L * BRIDGE_FIRMWARE_BAUD)) != 0
#error "this rate is not an exact divisor of the clock"
#endif
#define UBRR_VALUE (F_CPU / (8L * BRIDGE_FIRMWARE_BAUD) - 1)

/* The rings sit at fixed addresses (layout.h); the build places these sections there. */
uint8_t rx_ring[LAYOUT_RX_RING_SIZE] __attribute__((section(".rxring,\"aw\",@nobits;")));
uint8_t tx_ring[LAYOUT_TX_RING_SIZE] __attribute__((section(".txring,\"aw\",@nobits;")));
/* Low address bytes in tx_ring (0x80-0xFF); runs.S sends from them too. */
volatile uint8_t tx_head = LAYOUT_TX_LOW_BIT;
volatile uint8_t tx_tail = LAYOUT_TX_LOW_BIT;

/* The receive ring's state, shared with the interrupt below and, while they run with interrupts off, with
 * runs.S and decode.S: the head is where the next byte goes, the tail the next byte to decode. */
uint8_t* volatile rx_head = rx_ring;
uint8_t* volatile rx_tail = rx_ring;
volatile uint8_t rx_faults; /* UCSR0A bits seen with received bytes */
volatile uint8_t rx_dropped;

static uint8_t* rx_next(uint8_t* at) {
    return (uint8_t*)(LAYOUT_RX_RING | (((uint16_t)at + 1) & (LAYOUT_RX_RING_SIZE - 1)));
}

/* A second byte may come while the first is stored: both are taken in one go. */
ISR(USART_RX_vect) {
    do {
        rx_faults |= UCSR0A; /* read before UDR0: its error bits belong to the byte in UDR0 */
        const uint8_t byte = UDR0;
        uint8_t* const head = rx_head;
        uint8_t* const next = rx_next(head);
        if (next == rx_tail) {
            ++rx_dropped;
        } else {
            *head = byte;
            rx_head = next;
        }
    } while (UCSR0A & _BV(RXC0));
}

void serial_start(void) {
    /* simavr works the rate out when UBRR0L is written, from the bits set by then: those first. */
    UCSR0A = _BV(U2X0);
    UCSR0C = _BV(UCSZ01) | _BV(UCSZ00);
    UBRR0H = (uint8_t)(UBRR_VALUE >> 8);
    UBRR0L = (uint8_t)UBRR_VALUE;
    UCSR0B = _BV(RXEN0) | _BV(TXEN0) | _BV(RXCIE0);
}

const uint8_t* serial_head(void) {
    const uint8_t* head;
    ATOMIC_BLOCK(ATOMIC_RESTORESTATE) {
        head = rx_head;
    }
    return head;
}

const uint8_t* serial_tail(void) {
    return rx_tail;
}

void serial_set_tail(const uint8_t* tail) {
    ATOMIC_BLOCK(ATOMIC_RESTORESTATE) {
        rx_tail = (uint8_t*)tail;
    }
}

uint16_t serial_waiting(void) {
    return (uint16_t)(serial_head() - serial_tail()) & (LAYOUT_RX_RING_SIZE - 1);
}

uint8_t serial_take_line_faults(void) {
    uint8_t seen;
    ATOMIC_BLOCK(ATOMIC_RESTORESTATE) {
        seen = rx_faults;
        rx_faults = 0;
    }
    return seen & (_BV(FE0) | _BV(DOR0) | _BV(UPE0));
}

uint8_t serial_take_dropped(void) {
    uint8_t dropped;
    ATOMIC_BLOCK(ATOMIC_RESTORESTATE) {
        dropped = rx_dropped;
        rx_dropped = 0;
    }
    return dropped;
}

static uint8_t tx_next(uint8_t index) {
    return (uint8_t)(index + 1) | LAYOUT_TX_LOW_BIT;
}

static uint8_t tx_room(void) {
    return (uint8_t)(tx_tail - tx_head - 1) & (LAYOUT_TX_RING_SIZE - 1);
}

static void tx_put(uint8_t byte) {
    tx_ring[tx_head & (LAYOUT_TX_RING_SIZE - 1)] = byte;
    tx_head = tx_next(tx_head);
}

void serial_send_pending(void) {
    if ((UCSR0A & _BV(UDRE0)) && tx_tail != tx_head) {
        UDR0 = tx_ring[tx_tail & (LAYOUT_TX_RING_SIZE - 1)];
        tx_tail = tx_next(tx_tail);
    }
}

/* COBS: each block of up to 254 non-zero bytes is led by its length plus one; a block shorter than that
 * stood before a zero. The longest reply is far below one block, but the rule is kept whole. */
void serial_send_frame(uint8_t kind, const uint8_t* payload, uint8_t length) {
    uint8_t frame[1 + BRIDGE_MAX_READS + 2];
    uint8_t encoded[sizeof frame + 2];
    uint16_t crc = BRIDGE_CRC_INITIAL;
    uint8_t count = 0;
    frame[count++] = kind;
    for (uint8_t i = 0; i < length; ++i) {
        frame[count++] = payload[i];
    }
    for (uint8_t i = 0; i < count; ++i) {
        crc = _crc_ccitt_update(crc, frame[i]);
    }
    frame[count++] = (uint8_t)crc;
    frame[count++] = (uint8_t)(crc >> 8);

    uint8_t out = 1;
    uint8_t code_at = 0;
    uint8_t code = 1;
    for (uint8_t i = 0; i < count; ++i) {
        if (frame[i] == 0) {
            encoded[code_at] = code;
            code_at = out++;
            code = 1;
        } else {
            encoded[out++] = frame[i];
            if (++code == 0xFF) {
                encoded[code_at] = code;
                code_at = out++;
                code = 1;
            }
        }
    }
    encoded[code_at] = code;
    encoded[out++] = BRIDGE_FRAME_END;

    while (tx_room() < out) {
        serial_send_pending();
    }
    for (uint8_t i = 0; i < out; ++i) {
        tx_put(encoded[i]);
    }
}
