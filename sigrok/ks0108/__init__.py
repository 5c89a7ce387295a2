# SPDX-License-Identifier: GPL-3.0-or-later
'''
KS0108 (HD61202) graphic LCD controllers, written to on a parallel bus:
a 128 x 64 module has two of them, CS1 selecting the left 64 columns and
CS2 the right ones.

On each falling edge of E every selected controller takes DI (high: data,
low: an instruction) and D0-D7 as the last sample in which E was still
high shows them. Instructions are display on/off, set Y (column), set page
and start line; a data byte lands at the controller's page and Y, which
then advances, wrapping from 63 to 0. The decoder names what each
controller took and where each data byte landed, tracking page and Y per
controller as the chip does (an address not yet set shows as "?"). Each
annotation spans its whole write cycle, from the fall of E before it (or,
after a pause, from its own first change) to the fall that latches it.

CS1 and CS2 are optional: without them every edge is taken as reaching one
controller, named "?". The option "cs" says whether a select is active high
(the default) or active low.

With a sample rate it also checks the write cycle's times, each rule in a
row of its own: E high and E low 450 ns, E cycle 1000 ns, D/I and select
setup before E rose 140 ns, data setup before E fell 200 ns, data hold and
D/I and select hold after E fell 10 ns. A line that changes in the very
sample in which E falls held for less than a sample: too short where a
sample is 10 ns or less, not known where it is longer (a note says so
once).

Stacked decoders are offered each transaction (OUTPUT_PYTHON; see pd.py).
'''

from .pd import Decoder
