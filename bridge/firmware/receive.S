; SPDX-License-Identifier: GPL-3.0-or-later
; The serial receive interrupt: every byte the line brought goes into the receive ring. It runs only while
; the board decodes or idles; during a frame's steps interrupts are off and the steps' own waits poll the
; line (runs.S). It uses only the registers layout.h keeps for it, so it saves nothing on the stack.
#include <avr/io.h>
#include "layout.h"

    .section .text
    .global USART_RX_vect
USART_RX_vect:
    in   r2, _SFR_IO_ADDR(SREG)
    movw r4, r30
    movw r30, r6
next_byte:
    lds  r3, UCSR0A             ; read before UDR0: its error bits belong to the byte in UDR0
    or   r8, r3
    lds  r3, UDR0
    st   Z+, r3
    andi r31, LAYOUT_RX_WRAP_MASK
    ori  r31, LAYOUT_RX_HIGH
    cp   r30, r12
    cpc  r31, r13
    brne stored
    inc  r9                     ; full: the head stays, so the byte is dropped
    movw r30, r6
    rjmp more
stored:
    movw r6, r30
more:
    lds  r3, UCSR0A             ; a second byte may have come meanwhile
    sbrc r3, RXC0
    rjmp next_byte
    movw r30, r4
    out  _SFR_IO_ADDR(SREG), r2
    reti
