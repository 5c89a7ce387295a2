/* SPDX-License-Identifier: GPL-3.0-or-later */
/* Frames from the host, taken out of the receive ring: COBS decoded and their CRC checked as the bytes
 * come, so a frame is whole and checked the moment its 0x00 arrives. */
#ifndef BRIDGE_FRAMES_H
#define BRIDGE_FRAMES_H

#include <stdint.h>

#include "../protocol.h"

enum frame_state {
    FRAME_INCOMPLETE, /* the ring is empty and no frame has ended */
    FRAME_READY,      /* frame holds a whole frame, kind first, its CRC checked */
    FRAME_DAMAGED     /* a frame ended that cannot be one: wrong CRC, broken COBS, too short or long */
};

struct frame_decoder {
    uint8_t frame[BRIDGE_MAX_FRAME];
    uint8_t started; /* a byte other than 0x00 came since the last frame ended */
    uint8_t length;  /* bytes in frame, the two CRC bytes included */
    uint8_t block_left;
    uint8_t zero_ends_block;
    uint8_t overlong;
    uint16_t crc;
    uint16_t consumed; /* ring bytes taken since the caller last cleared it */
};

void frames_reset(struct frame_decoder* decoder);
/* Takes bytes from the receive ring until a frame ends or the ring is empty. A 0x00 alone is skipped.
 * After FRAME_READY the caller resets the decoder once it is done with the frame. */
enum frame_state frames_next(struct frame_decoder* decoder);

#endif
