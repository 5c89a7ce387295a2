; SPDX-License-Identifier: GPL-3.0-or-later
; The decoder's loop, once for every byte the host sends: COBS undone and the CRC run as the bytes go by,
; so that a frame is whole and checked the moment its 0x00 arrives. It runs with interrupts off and takes
; a byte that comes meanwhile straight from UDR0 into the receive ring, as the interrupt would; about 40
; cycles a byte, where the line brings one every 160.
#include <avr/io.h>
#include "layout.h"
#include "frames.h"
#include "../protocol.h"

#define IO(reg) _SFR_IO_ADDR(reg)

; uint8_t bridge_decode(void)
; Returns 1 when a frame ended (the decoder's state then holds it), 0 when the ring ran empty first.
; X the ring's tail, r22:r23 its head, Y where the next decoded byte goes, r16 room left for it, r20 the
; bytes left in the COBS block, r21 the decoder's flags, r24:r25 the CRC, r18 the byte, r19 and Z scratch.
    .section .text
    .global bridge_decode
bridge_decode:
    push r16
    push r17
    push r28
    push r29
    in   r17, IO(SREG)
    cli
    lds  r26, rx_tail
    lds  r27, rx_tail + 1
    lds  r22, rx_head
    lds  r23, rx_head + 1
    lds  r20, decoder_block_left
    lds  r21, decoder_flags
    lds  r24, decoder_crc
    lds  r25, decoder_crc + 1
    lds  r19, decoder_length
    ldi  r28, lo8(decoder_frame)
    ldi  r29, hi8(decoder_frame)
    add  r28, r19
    adc  r29, r1
    ldi  r16, BRIDGE_MAX_FRAME
    sub  r16, r19

next:
    lds  r18, UCSR0A                    ; a byte in UDR0 goes to the ring's head first
    sbrs r18, RXC0
    rjmp take
    lds  r19, rx_faults                 ; UCSR0A, read before UDR0, tells whether the byte broke
    or   r19, r18
    sts  rx_faults, r19
    lds  r18, UDR0
    movw r30, r22
    st   Z+, r18
    andi r31, LAYOUT_RX_WRAP_MASK
    ori  r31, LAYOUT_RX_HIGH
    cp   r30, r26
    cpc  r31, r27
    breq dropped
    movw r22, r30
take:
    cp   r26, r22
    cpc  r27, r23
    breq empty
    ld   r18, X+
    andi r27, LAYOUT_RX_WRAP_MASK
    ori  r27, LAYOUT_RX_HIGH
    tst  r18
    breq frame_end
    tst  r20
    breq code
    dec  r20
keep:
    tst  r16
    breq overlong
    dec  r16
    st   Y+, r18
    ; CRC-16, polynomial 0x8408 reflected: with x = byte ^ low(crc), x ^= x << 4 (in 8 bits),
    ; crc = high(crc) ^ (x << 8) ^ (x << 3) ^ (x >> 4).
    eor  r18, r24
    mov  r19, r18
    swap r19
    andi r19, 0xF0
    eor  r18, r19
    mov  r24, r25
    mov  r25, r18
    mov  r19, r18
    swap r19
    andi r19, 0x0F
    eor  r24, r19
    mov  r19, r18
    lsl  r19
    lsl  r19
    lsl  r19
    eor  r24, r19
    mov  r19, r18
    swap r19
    lsr  r19
    andi r19, 0x07
    eor  r25, r19
    rjmp next

code:                                   ; a code byte: the block's length plus one
    ori  r21, DECODER_STARTED
    mov  r20, r18
    dec  r20
    mov  r19, r21                       ; a zero ends the block before it unless that one was full
    andi r21, ~DECODER_ZERO_ENDS_BLOCK
    cpi  r18, 0xFF
    breq 1f
    ori  r21, DECODER_ZERO_ENDS_BLOCK
1:  sbrs r19, DECODER_ZERO_ENDS_BLOCK_BIT
    rjmp next
    clr  r18
    rjmp keep

overlong:
    ori  r21, DECODER_OVERLONG
    rjmp next

dropped:
    lds  r19, rx_dropped
    inc  r19
    sts  rx_dropped, r19
    rjmp take

frame_end:
    sbrs r21, DECODER_STARTED_BIT       ; a 0x00 with nothing before it ends no frame
    rjmp next
    ldi  r18, 1
    rjmp done
empty:
    clr  r18
done:
    sts  rx_tail, r26
    sts  rx_tail + 1, r27
    sts  rx_head, r22
    sts  rx_head + 1, r23
    sts  decoder_block_left, r20
    sts  decoder_flags, r21
    sts  decoder_crc, r24
    sts  decoder_crc + 1, r25
    ldi  r19, BRIDGE_MAX_FRAME
    sub  r19, r16
    sts  decoder_length, r19
    out  IO(SREG), r17
    mov  r24, r18
    pop  r29
    pop  r28
    pop  r17
    pop  r16
    ret
