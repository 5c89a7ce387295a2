#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
'''Writes the hold-time captures beside this script, from the write cycles laid out by hand below.

Three writes to the left controller, Set Y 0, Set page 0 and the data byte 0xFF, each keeping every limit
of the write cycle: the lines are set, E rises 520 ns later (D/I and select setup), stays high 500 ns and
falls (data setup 1020 ns), and the lines change for the next write HOLD ns after E fell. After the last
write the lines go idle (no controller selected, D/I low, D0-D7 low) as they would for the next one.

  hold-20ns.vcd        HOLD = 20 ns, in 1 ns steps: read at 1 GHz, or at 25 MHz with vcd:downsample=40
  hold-20ns-24MHz.sr   the same pins sampled at 24 MHz, as a sigrok session
  hold-5ns.vcd         HOLD = 5 ns, in 1 ns steps: at 1 GHz a real hold violation after every write

E falls at 2010, 3050 and 4090 ns: at 25 MHz (samples 40 ns apart, at multiples of 40 ns) and at 24 MHz
(samples 41.67 ns apart) no sample lies between a fall and the change 20 ns after it, so both show in the
same sample.

Run it again after changing the table; the captures are committed.
'''

import os
import zipfile

NAMES = ['D0', 'D1', 'D2', 'D3', 'D4', 'D5', 'D6', 'D7', 'E', 'DI', 'CS1', 'CS2']
E, DI, CS1, CS2 = 8, 9, 10, 11

# (D/I, byte) of each write, all to the left controller.
WRITES = [(0, 0x40), (0, 0xB8), (1, 0xFF)]
FIRST_FALL_NS = 2010
CYCLE_NS = 1040


def levels(di, byte, left):
    wires = [(byte >> bit) & 1 for bit in range(8)] + [0, di, left, 0]
    return wires


def changes(hold_ns):
    '''(time in ns, wire, level), the initial levels at time 0.'''
    timeline = [(0, wire, level) for wire, level in enumerate(levels(0, 0x00, 0))]

    def set_lines(at, di, byte, left):
        timeline.extend((at, wire, level) for wire, level in enumerate(levels(di, byte, left)) if wire != E)

    for k, (di, byte) in enumerate(WRITES):
        fall = FIRST_FALL_NS + k * CYCLE_NS
        lines_at = fall - 1020 if k == 0 else FIRST_FALL_NS + (k - 1) * CYCLE_NS + hold_ns
        set_lines(lines_at, di, byte, 1)
        timeline.append((fall - 500, E, 1))
        timeline.append((fall, E, 0))
    last_fall = FIRST_FALL_NS + (len(WRITES) - 1) * CYCLE_NS
    set_lines(last_fall + hold_ns, 0, 0x00, 0)
    return sorted(timeline, key=lambda change: change[0]), last_fall + hold_ns + 1000


def vcd(hold_ns):
    timeline, end = changes(hold_ns)
    text = '$timescale 1 ns $end\n$scope module lcd $end\n'
    text += ''.join('$var wire 1 {} {} $end\n'.format(chr(ord('a') + wire), name)
                    for wire, name in enumerate(NAMES))
    text += '$upscope $end\n$enddefinitions $end\n'
    state = {}
    time = None
    for at, wire, level in timeline:
        if state.get(wire) == level:
            continue
        if at != time:
            text += '#{}\n'.format(at)
            time = at
        state[wire] = level
        text += '{}{}\n'.format(level, chr(ord('a') + wire))
    return text + '#{}\n'.format(end)


def samples(hold_ns, rate_hz):
    '''Two bytes a sample: the levels at each sample's instant, a change at that very instant counted.'''
    timeline, end = changes(hold_ns)
    state = [0] * len(NAMES)
    data = bytearray()
    next_change = 0
    k = 0
    while k * 10**9 <= end * rate_hz:
        while next_change < len(timeline) and timeline[next_change][0] * rate_hz <= k * 10**9:
            _, wire, level = timeline[next_change]
            state[wire] = level
            next_change += 1
        word = sum(level << wire for wire, level in enumerate(state))
        data += bytes([word & 0xFF, word >> 8])
        k += 1
    return bytes(data)


def same_sample_for_every_fall(rate_hz, hold_ns):
    for k in range(len(WRITES)):
        fall = FIRST_FALL_NS + k * CYCLE_NS
        # The first sample at or after each edge.
        if -(-fall * rate_hz // 10**9) != -(-(fall + hold_ns) * rate_hz // 10**9):
            return False
    return True


def session(data, rate_hz):
    metadata = '[global]\nsigrok version=0.5.2\n\n[device 1]\ncapturefile=logic-1\n'
    metadata += 'total probes={}\nsamplerate={} MHz\ntotal analog=0\n'.format(len(NAMES), rate_hz // 10**6)
    metadata += ''.join('probe{}={}\n'.format(n + 1, name) for n, name in enumerate(NAMES))
    metadata += 'unitsize=2\n'
    return [('version', b'2'), ('metadata', metadata.encode()), ('logic-1-1', data)]


def write_zip(path, entries):
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as archive:
        for name, content in entries:
            info = zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, content)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    assert same_sample_for_every_fall(24_000_000, 20)
    # At 25 MHz libsigrok's VCD reader keeps the last levels of each 40 ns step.
    assert all((FIRST_FALL_NS + k * CYCLE_NS) % 40 < 20 for k in range(len(WRITES)))
    with open(os.path.join(here, 'hold-20ns.vcd'), 'w') as out:
        out.write(vcd(20))
    with open(os.path.join(here, 'hold-5ns.vcd'), 'w') as out:
        out.write(vcd(5))
    write_zip(os.path.join(here, 'hold-20ns-24MHz.sr'), session(samples(20, 24_000_000), 24_000_000))


if __name__ == '__main__':
    main()
