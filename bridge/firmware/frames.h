/* SPDX-License-Identifier: GPL-3.0-or-later */
/* Frames from the host, taken out of the receive ring: COBS decoded and their CRC checked as the bytes
 * come (decode.S), so a frame is whole and checked the moment its 0x00 arrives. */
#ifndef BRIDGE_FRAMES_H
#define BRIDGE_FRAMES_H

/* The decoder's flags. */
#define DECODER_STARTED_BIT 0 /* a byte other than 0x00 came since the last frame ended */
#define DECODER_ZERO_ENDS_BLOCK_BIT 1
#define DECODER_OVERLONG_BIT 2
#define DECODER_STARTED (1 << DECODER_STARTED_BIT)
#define DECODER_ZERO_ENDS_BLOCK (1 << DECODER_ZERO_ENDS_BLOCK_BIT)
#define DECODER_OVERLONG (1 << DECODER_OVERLONG_BIT)

#ifndef __ASSEMBLER__
#include <stdint.h>

#include "../protocol.h"

/* The frame under way (or ended), kind first, and its two CRC bytes last. */
extern uint8_t decoder_frame[BRIDGE_MAX_FRAME];
extern uint8_t decoder_length;

enum frame_state {
    FRAME_INCOMPLETE, /* the ring is empty and no frame has ended */
    FRAME_READY,      /* decoder_frame holds a whole frame, its CRC checked */
    FRAME_DAMAGED     /* a frame ended that cannot be one: wrong CRC, broken COBS, too short or long */
};

void frames_reset(void);
/* Takes bytes from the receive ring until a frame ends or the ring is empty; adds the bytes it took to
 * *consumed. After FRAME_READY the caller resets the decoder once it is done with the frame. */
enum frame_state frames_next(uint16_t* consumed);
#endif

#endif
