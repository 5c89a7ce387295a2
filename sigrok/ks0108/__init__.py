# SPDX-License-Identifier: GPL-3.0-or-later
'''
KS0108 (HD61202) graphic LCD controllers, written to on a parallel bus:
a 128 x 64 module has two of them, CS1 selecting the left 64 columns and
CS2 the right ones.

On each falling edge of E every selected controller takes DI (high: data,
low: an instruction) and D0-D7 as they stand once E is low. Instructions
are display on/off, set Y (column), set page and start line; a data byte
lands at the controller's page and Y, which then advances, wrapping from 63
to 0. The decoder names what each controller took and where each data byte
landed, tracking page and Y per controller as the chip does (an address not
yet set shows as "?").

CS1 and CS2 are optional: without them every edge is taken as reaching one
controller, named "?". The option "cs" says whether a select is active high
(the default) or active low.

With a sample rate it also checks the write cycle's minimum times: E high
and E low 450 ns, E cycle 1000 ns, D/I and select setup before E rose
140 ns, data setup before E fell 200 ns.
'''

from .pd import Decoder
