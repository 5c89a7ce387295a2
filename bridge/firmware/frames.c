/* SPDX-License-Identifier: GPL-3.0-or-later */
#include "frames.h"

#include "layout.h"
#include "serial.h"

/* Read and written by decode.S. */
uint8_t decoder_frame[BRIDGE_MAX_FRAME];
uint8_t decoder_length;
uint8_t decoder_block_left;
uint8_t decoder_flags;
uint16_t decoder_crc;

uint8_t bridge_decode(void);

void frames_reset(void) {
    decoder_length = 0;
    decoder_block_left = 0;
    decoder_flags = 0;
    decoder_crc = BRIDGE_CRC_INITIAL;
}

enum frame_state frames_next(uint16_t* consumed) {
    const uint8_t* const before = serial_tail();
    const uint8_t ended = bridge_decode();
    *consumed =
        (uint16_t)(*consumed + (((uint16_t)serial_tail() - (uint16_t)before) & (LAYOUT_RX_RING_SIZE - 1)));
    if (!ended) {
        return FRAME_INCOMPLETE;
    }
    /* The CRC run over the frame and its own CRC (low byte first) leaves 0. */
    if (decoder_block_left != 0 || (decoder_flags & DECODER_OVERLONG) || decoder_length < 3 ||
        decoder_crc != 0) {
        frames_reset();
        return FRAME_DAMAGED;
    }
    return FRAME_READY;
}
