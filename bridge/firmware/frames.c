/* SPDX-License-Identifier: GPL-3.0-or-later */
#include "frames.h"

#include <util/crc16.h>

#include "layout.h"
#include "serial.h"

void frames_reset(struct frame_decoder* decoder) {
    decoder->started = 0;
    decoder->length = 0;
    decoder->block_left = 0;
    decoder->zero_ends_block = 0;
    decoder->overlong = 0;
    decoder->crc = BRIDGE_CRC_INITIAL;
}

static void keep(struct frame_decoder* decoder, uint8_t byte) {
    if (decoder->length == BRIDGE_MAX_FRAME) {
        decoder->overlong = 1;
        return;
    }
    decoder->frame[decoder->length++] = byte;
    decoder->crc = _crc_ccitt_update(decoder->crc, byte);
}

static enum frame_state finish(struct frame_decoder* decoder) {
    /* The CRC run over the frame and its own CRC (low byte first) leaves 0. */
    enum frame_state state = FRAME_READY;
    if (decoder->block_left != 0 || decoder->overlong || decoder->length < 3 || decoder->crc != 0) {
        state = FRAME_DAMAGED;
    }
    return state;
}

enum frame_state frames_next(struct frame_decoder* decoder) {
    uint16_t tail = serial_tail();
    const uint16_t head = serial_head();
    enum frame_state state = FRAME_INCOMPLETE;
    while (tail != head && state == FRAME_INCOMPLETE) {
        const uint8_t byte = *(const uint8_t*)tail;
        tail = LAYOUT_RX_RING | ((tail + 1) & (LAYOUT_RX_RING_SIZE - 1));
        ++decoder->consumed;
        if (byte == BRIDGE_FRAME_END) {
            if (decoder->started) {
                state = finish(decoder);
            }
            if (state == FRAME_DAMAGED) {
                frames_reset(decoder);
            }
        } else if (decoder->block_left == 0) {
            if (decoder->zero_ends_block) {
                keep(decoder, 0);
            }
            decoder->started = 1;
            decoder->block_left = (uint8_t)(byte - 1);
            decoder->zero_ends_block = byte != 0xFF;
        } else {
            keep(decoder, byte);
            --decoder->block_left;
        }
    }
    serial_set_tail(tail);
    return state;
}
