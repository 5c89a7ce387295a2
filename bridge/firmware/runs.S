; SPDX-License-Identifier: GPL-3.0-or-later
; A frame's writes, carried out to the cycle. Each routine takes one frame's worth of writes and plays
; them with interrupts off, every instruction's cycles counted (the counts are in the comments), so the
; time between two steps is a constant of the code plus the Delay:
; - between the steps of one write: BRIDGE_CYCLES_STEP (a read's E high: BRIDGE_CYCLES_READ_E_HIGH);
; - from a write's last step to the next write's first: BRIDGE_CYCLES_WRITE.
; The Delay itself is counted in cycles, 16 a microsecond, by a loop that looks at the serial line every
; two microseconds (and in an odd one) and moves a byte that came into the receive ring; between writes
; the line is looked at once more, and one byte of a reply goes out if the line is free. So no byte is
; lost however long the frame, and no interrupt disturbs a step.
;
; The first write of a frame waits on Timer1 until the due time the caller gives (the previous frame's
; last step plus BRIDGE_CYCLES_WRITE); if that time has passed, it goes at once. The routine returns the
; due time it kept, or the one it would have kept had it been on time, from which the caller counts on.
;
; Called from C with interrupts off, while nothing else touches the receive ring. Registers: r0, r3, r22,
; X and Z are scratch; SAVE says what the others hold.
#include <avr/io.h>
#include "layout.h"
#include "pins.h"
#include "../protocol.h"

#define IO(reg) _SFR_IO_ADDR(reg)
#define DELAY_BASE 13 /* DELAY_US's cycles at a Delay of 0 */

; DELAY_US counts a microsecond as 16 cycles: a pair of them is its 32-cycle loop.
.if BRIDGE_CYCLES_PER_MICROSECOND != 16
.error "DELAY_US is written for 16 cycles a microsecond"
.endif

.macro PAD cycles
    .if (\cycles) < 0
    .error "a step's code takes more cycles than the protocol allows"
    .endif
    .rept \cycles
    nop
    .endr
.endm

; 19 cycles: a byte waiting in UDR0 goes to the receive ring's head r6:r7 (dropped and counted in r9 when
; it would reach the tail r12:r13). Both paths take the same time; the counts are cumulative.
.macro POLL
    lds  r3, UCSR0A                     ; 2
    sbrc r3, RXC0                       ; 3   none: 4, skipping
    rjmp .Lbyte\@                       ; 5
    PAD 13                              ;     none: 17
    rjmp .Ldone\@                       ;     none: 19
.Lbyte\@:
    lds  r3, UDR0                       ; 7
    movw r30, r6                        ; 8
    st   Z+, r3                         ; 10
    andi r31, LAYOUT_RX_WRAP_MASK       ; 11
    ori  r31, LAYOUT_RX_HIGH            ; 12
    cp   r30, r12                       ; 13
    cpc  r31, r13                       ; 14  Z flag: the ring is full
    in   r3, IO(SREG)                   ; 15
    sbrs r3, SREG_Z                     ; 17  with the movw, or skipping it
    movw r6, r30
    sbrc r3, SREG_Z                     ; 19  with the inc, or skipping it
    inc  r9
.Ldone\@:
.endm

; 20 cycles: one byte of the transmit ring goes out when the ring holds one and UDR0 is free. r22 holds
; UCSR0A, or 0 when the ring is empty; every conditional store skips a two-word instruction, which costs
; what doing it costs.
.macro SEND
    lds  r3, UCSR0A                     ; 2
    lds  r30, tx_tail                   ; 4
    lds  r0, tx_head                    ; 6
    ldi  r31, LAYOUT_TX_HIGH            ; 7
    clr  r22                            ; 8
    cpse r30, r0                        ; 9 / empty: 10
    mov  r22, r3                        ; 10
    ld   r0, Z                          ; 12
    sbrc r22, UDRE0                     ;
    sts  UDR0, r0                       ; 15
    inc  r30                            ; 16
    ori  r30, LAYOUT_TX_LOW_BIT         ; 17
    sbrc r22, UDRE0                     ;
    sts  tx_tail, r30                   ; 20
.endm

; The Delay: 16 * Delay + DELAY_BASE cycles, Delay = 2 * r14:r15 + (bit 0 of r17), with a POLL every
; 32 cycles of it and one in an odd microsecond.
.macro DELAY_US
    movw r26, r14                       ; 1
    rjmp .Lcount\@                      ; 3
.Lpair\@:
    POLL                                ; 19
    PAD 9                               ; 28
.Lcount\@:
    sbiw r26, 1                         ;   2
    brcc .Lpair\@                       ;   4 per pair; 3 at the end: 6 + 32 * pairs
    sbrs r17, 0                         ; 7 / odd: 8
    rjmp .Leven\@                       ; 9
    POLL                                ;   odd: 27
    rjmp .Lend\@                        ;   odd: 29 = 13 + 16
.Leven\@:
    PAD 4                               ; 13
.Lend\@:
.endm

; Waits until Timer1 reaches the due time in r24:r25, to the cycle: falls through 20 cycles after the due
; time, counted from the reading of TCNT1. A due time that has passed, or lies more than 255 cycles ahead
; (it never does: Timer1 has wrapped since, the board having idled), is late: it then falls through 19
; cycles after that reading and leaves in r24:r25 the due time that would have given this moment.
.macro WAIT_DUE
    lds  r26, TCNT1L                    ; 2   (the low byte first: it latches the high one)
    lds  r27, TCNT1H                    ; 4
    movw r30, r24                       ; 5
    sub  r30, r26                       ; 6
    sbc  r31, r27                       ; 7   Z = cycles to wait
    brmi .Lpast\@                       ; 8   past: 9
    tst  r31                            ; 9
    brne .Llate\@                       ; 10  too far: 11
.Lfours\@:
    sbiw r30, 4                         ;   4 per four, 3 for the last: 4 * (Z / 4) + 3
    brcc .Lfours\@
    sbrc r30, 0                         ;   +2, or +3 with bit 0 (the low two bits of Z are Z mod 4)
    rjmp .+0
    sbrs r30, 1                         ;   +3, or +5 with bit 1
    rjmp .Lbit1\@
    rjmp .+0
    nop
.Lbit1\@:
    rjmp .Lwaited\@                     ; 20 + Z
.Lpast\@:
    rjmp .+0                            ; 11
.Llate\@:
    movw r24, r26                       ; 12
    sbiw r24, 1                         ; 14
    PAD 5                               ; 19: as the on-time path with Z = -1
.Lwaited\@:
.endm

; On entry: the registers the routines use saved, r10 and r11 the data masks, r14:r15 and r17 the Delay,
; and the receive ring's head, tail and drop count in r6:r7, r12:r13 and r9 for POLL.
.macro SAVE
    push r3
    push r6
    push r7
    push r9
    push r10
    push r11
    push r12
    push r13
    push r14
    push r15
    push r16
    push r17
    push r28
    push r29
    ldi  r30, PINS_DATA_LOW_MASK
    mov  r10, r30
    ldi  r30, PINS_DATA_HIGH_MASK
    mov  r11, r30
    lds  r14, bridge_delay_pairs
    lds  r15, bridge_delay_pairs + 1
    lds  r17, bridge_delay_odd
    lds  r6, rx_head
    lds  r7, rx_head + 1
    lds  r12, rx_tail
    lds  r13, rx_tail + 1
    clr  r9
.endm

; The ring's head and drop count back to serial.c, the registers restored.
.macro RESTORE
    sts  rx_head, r6
    sts  rx_head + 1, r7
    lds  r3, rx_dropped
    add  r3, r9
    sts  rx_dropped, r3
    pop  r29
    pop  r28
    pop  r17
    pop  r16
    pop  r15
    pop  r14
    pop  r13
    pop  r12
    pop  r11
    pop  r10
    pop  r9
    pop  r7
    pop  r6
    pop  r3
.endm

    .section .text

; Cycle counts below run from the first pin write of a write's last step to the first of the next write.

; A write of one byte, from PORTC r18 (E low) and r19 (E high), the byte's PORTB and PORTD bits in r21 and
; r23:   1: PORTC, D0-D7 driven   2: D0-D7 = the byte   3: E high   4: E low, the controller takes the byte
; It starts after the write's lead (the Delay and BRIDGE_CYCLES_WRITE, the caller's) and ends on step 4.
.macro WRITE_BYTE
    DELAY_US
    out  IO(PORTC), r18                 ; step 1
    out  IO(DDRB), r10
    out  IO(DDRD), r11
    DELAY_US
    PAD BRIDGE_CYCLES_STEP - 3 - DELAY_BASE
    out  IO(PORTB), r21                 ; step 2
    out  IO(PORTD), r23
    DELAY_US
    PAD BRIDGE_CYCLES_STEP - 2 - DELAY_BASE
    out  IO(PORTC), r19                 ; step 3: E high
    DELAY_US
    PAD BRIDGE_CYCLES_STEP - 1 - DELAY_BASE
    out  IO(PORTC), r18                 ; step 4: E low
.endm

; The byte at Y into r21 and r23, as its PORTB and PORTD bits: 5 cycles.
.macro SPLIT_BYTE
    ld   r21, Y+
    mov  r23, r21
    and  r21, r10
    and  r23, r11
.endm

; uint16_t bridge_run_data(uint16_t due, const uint8_t *bytes, uint8_t count, uint8_t portc)
; count data writes, to PORTC as given (E low). r20 counts them, Y points at the next byte.
    .global bridge_run_data
bridge_run_data:
    SAVE
    movw r28, r22
    mov  r19, r18
    ori  r19, (1 << PINS_E_BIT)
    SPLIT_BYTE
    WAIT_DUE
    rjmp data_write

data_next:                              ; 5
    SPLIT_BYTE                          ; 10
    POLL                                ; 29
    SEND                                ; 49
    PAD BRIDGE_CYCLES_WRITE - 49 - DELAY_BASE
data_write:
    WRITE_BYTE                          ; step 4: 1
    dec  r20                            ; 2
    breq data_end                       ; 3
    rjmp data_next                      ; 5
data_end:
    RESTORE
    ret

; uint16_t bridge_run_instructions(uint16_t due, const uint8_t *pairs, uint8_t count)
; count instructions from (value, PORTC with E low) pairs; each is a data write's four steps and
;   5: D0-D7 = 0
; r20 counts them, Y points at the next pair.
    .global bridge_run_instructions
bridge_run_instructions:
    SAVE
    movw r28, r22
    SPLIT_BYTE
    ld   r18, Y+
    mov  r19, r18
    ori  r19, (1 << PINS_E_BIT)
    WAIT_DUE
    rjmp instructions_write

instructions_next:                      ; 6
    SPLIT_BYTE                          ; 11
    ld   r18, Y+                        ; 13
    mov  r19, r18                       ; 14
    ori  r19, (1 << PINS_E_BIT)         ; 15
    POLL                                ; 34
    SEND                                ; 54
    PAD BRIDGE_CYCLES_WRITE - 54 - DELAY_BASE
instructions_write:
    WRITE_BYTE
    DELAY_US
    PAD BRIDGE_CYCLES_STEP - 1 - DELAY_BASE
    out  IO(PORTB), r1                  ; step 5: 1
    out  IO(PORTD), r1                  ; 2
    dec  r20                            ; 3
    breq instructions_end               ; 4
    rjmp instructions_next              ; 6
instructions_end:
    RESTORE
    ret

; uint16_t bridge_run_reads(uint16_t due, uint8_t *into, uint8_t count, uint8_t portc)
; count reads, to PORTC as given (R/W high, E low); each stores the byte the module drove:
;   1: D0-D7 let go, PORTC   2: E high, pull-ups on   3: D0-D7 sampled, E low, pull-ups off
; r18 PORTC, r19 PORTC with E, r20 count, r21 and r23 the PORTB and PORTD bits of the board's own data
; byte (pull-ups as they were), r16 and r0 the sample, Y where it goes.
    .global bridge_run_reads
bridge_run_reads:
    SAVE
    movw r28, r22
    mov  r19, r18
    ori  r19, (1 << PINS_E_BIT)
    lds  r21, bridge_port_b
    lds  r23, bridge_port_d
    WAIT_DUE
    rjmp reads_delay

reads_next:                             ; 7
    and  r16, r10                       ; 8
    and  r0, r11                        ; 9
    or   r16, r0                        ; 10
    st   Y+, r16                        ; 12
    POLL                                ; 31
    SEND                                ; 51
    PAD BRIDGE_CYCLES_WRITE - 51 - DELAY_BASE
reads_delay:
    DELAY_US                            ; BRIDGE_CYCLES_WRITE
    out  IO(DDRB), r1                   ; step 1
    out  IO(DDRD), r1
    out  IO(PORTC), r18
    DELAY_US
    PAD BRIDGE_CYCLES_STEP - 3 - DELAY_BASE
    out  IO(PORTC), r19                 ; step 2: E high; the module drives D0-D7
    out  IO(PORTB), r10
    out  IO(PORTD), r11
    DELAY_US
    PAD BRIDGE_CYCLES_READ_E_HIGH - 3 - DELAY_BASE - BRIDGE_CYCLES_SAMPLE_BEFORE_FALL
    in   r16, IO(PINB)
    in   r0, IO(PIND)
    out  IO(PORTC), r18                 ; step 3: E low: 1
    out  IO(PORTB), r21                 ; 2
    out  IO(PORTD), r23                 ; 3
    dec  r20                            ; 4
    breq reads_end                      ; 5
    rjmp reads_next                     ; 7
reads_end:
    and  r16, r10
    and  r0, r11
    or   r16, r0
    st   Y+, r16
    RESTORE
    ret

; uint16_t bridge_run_steps(uint16_t due, const uint8_t *steps, uint8_t count)
; count steps of one pin update each, from (data byte, PORTC value) pairs. With R/W low PORTC goes first
; and D0-D7 are then driven; with R/W high D0-D7 are let go first (their PORTB and PORTD bits, kept as
; the data byte, set their pull-ups), then PORTC.
; r18 PORTC, r20 count, r21 and r23 the data byte's PORTB and PORTD bits, Y the next pair.
    .global bridge_run_steps
bridge_run_steps:
    SAVE
    movw r28, r22
    ld   r21, Y+
    ld   r18, Y+
    mov  r23, r21
    and  r21, r10
    and  r23, r11
    WAIT_DUE
    rjmp steps_delay

steps_next:                             ; 11
    ld   r21, Y+                        ; 13
    ld   r18, Y+                        ; 15
    mov  r23, r21                       ; 16
    and  r21, r10                       ; 17
    and  r23, r11                       ; 18
    POLL                                ; 37
    SEND                                ; 57
    PAD BRIDGE_CYCLES_WRITE - 57 - DELAY_BASE - 3
steps_delay:
    DELAY_US                            ; BRIDGE_CYCLES_WRITE - 3
    sbrc r18, PINS_RW_BIT               ; 2 (skips)   R/W high: 1
    rjmp steps_release                  ;             R/W high: 3
    nop                                 ; 3
    out  IO(PORTC), r18                 ; the step: 1
    out  IO(PORTB), r21                 ; 2
    out  IO(PORTD), r23                 ; 3
    out  IO(DDRB), r10                  ; 4
    out  IO(DDRD), r11                  ; 5
    rjmp steps_counted                  ; 7
steps_release:
    out  IO(DDRB), r1                   ; the step: 1
    out  IO(DDRD), r1                   ; 2
    out  IO(PORTB), r21                 ; 3
    out  IO(PORTD), r23                 ; 4
    out  IO(PORTC), r18                 ; 5
    PAD 2                               ; 7
steps_counted:
    dec  r20                            ; 8
    breq steps_end                      ; 9
    rjmp steps_next                     ; 11
steps_end:
    RESTORE
    ret
