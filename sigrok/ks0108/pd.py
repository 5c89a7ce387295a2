# SPDX-License-Identifier: GPL-3.0-or-later
'''
OUTPUT_PYTHON format, one packet per bus cycle that reaches a controller, over the same samples as its
annotation:

['INSTRUCTION', [<halves>, <byte>]]
['DATA', [<halves>, <byte>, <addresses>]]
['STATUS', [<halves>, <byte>]]  (a read with D/I low)
['READ', [<halves>, <byte>, <addresses>]]  (a read with D/I high)

<halves>: the controllers that took the byte or gave it, a tuple of 'left' and 'right' ('?' without select
lines).
<byte>: D0-D7 as an int.
<addresses>: for each of <halves>, where the byte landed, or where the byte read came from, (page, y),
either None while not known (for a read: the dummy read after an address was set).
'''

import sigrokdecode as srd


# Channel indices: the required channels first, then the optional ones.
D0, E, DI, CS1, CS2, RW = 0, 8, 9, 10, 11, 12

# The wait conditions' indices: E's edges first, then every change of the other lines.
E_FELL, E_ROSE, LINE_CHANGED = 0, 1, 2

# The write cycle's minimum times in ns: the rule's annotation class, its name, the minimum.
E_HIGH = ('e-high', 'E high', 450)
E_LOW = ('e-low', 'E low', 450)
E_CYCLE = ('e-cycle', 'E cycle', 1000)
ADDRESS_SETUP = ('address-setup', 'D/I and select setup before E rose', 140)
DATA_SETUP = ('data-setup', 'data setup before E fell', 200)
DATA_HOLD = ('data-hold', 'data hold after E fell', 10)
ADDRESS_HOLD = ('address-hold', 'D/I and select hold after E fell', 10)
RULES = (E_HIGH, E_LOW, E_CYCLE, ADDRESS_SETUP, DATA_SETUP, DATA_HOLD, ADDRESS_HOLD)

# Every text the decoder writes. An instruction or data annotation carries a long, a medium and a short
# text, for PulseView to show the longest that fits.
INSTRUCTIONS = {
    'display-off': ('Display off', 'off', 'off'),
    'display-on': ('Display on', 'on', 'on'),
    'set-y': ('Set Y {}', 'Y{}', 'Y{}'),
    'set-page': ('Set page {}', 'p{}', 'p{}'),
    'start-line': ('Start line {}', 'start {}', 's{}'),
    'unknown': ('Unknown 0x{:02X}', '?{:02X}', '?{:02X}'),
}
DATA_TEXTS = ('page {} Y {}', 'p{} Y{}')
READ_TEXTS = ('read page {} Y {}', 'rd p{} Y{}')
DUMMY_TEXTS = ('dummy read', 'rd ?')
# The status byte's flags: the bit, its word when set, and when clear (None: said only when set).
STATUS_FLAGS = ((0x80, 'busy', 'ready'), (0x20, 'off', 'on'), (0x10, 'reset', None))
SHORT_HALVES = {'left': 'L', 'right': 'R', 'both': 'L+R', '?': '?'}
MESSAGES = {
    'too-short': ('{} {} ns < {} ns', '{} ns < {} ns', '{} ns'),
    'no-samplerate': 'No sample rate: write-cycle timing not checked',
    'hold-not-checked': 'hold times not checked: {} ns samples are longer than the {} ns limit',
    'one-select': 'Connect both CS1 and CS2, or neither',
    'bad-cs-option': "Unknown value '{}' of the option cs: active-high or active-low",
}

# Annotation classes, in the order of Decoder.annotations.
INSTRUCTION, DATA = 0, 1
RULE_CLASS = {rule[0]: 2 + n for n, rule in enumerate(RULES)}
NOTE = 2 + len(RULES)
READ = NOTE + 1


def instruction(byte):
    '''The instruction a byte is, and its operand.'''
    if byte >= 0xC0:
        return 'start-line', byte & 0x3F
    if byte >= 0xB8:
        return 'set-page', byte & 0x07
    if 0x40 <= byte <= 0x7F:
        return 'set-y', byte & 0x3F
    if byte == 0x3E:
        return 'display-off', None
    if byte == 0x3F:
        return 'display-on', None
    return 'unknown', byte


def shown(address):
    return '?' if address is None else address


def tenths(value):
    '''A number of ns as it is written: to 0.1 ns, no trailing zeros.'''
    return '{:g}'.format(value)


class Controller:
    '''The address registers of one controller; None until an instruction sets them. A read gives what the
    output register holds and then loads it from the address, so the first read after an address is set
    gives an earlier byte (a dummy read).'''

    def __init__(self, half):
        self.half = half
        self.page = None
        self.y = None
        self.loaded_from = None

    def execute(self, name, operand):
        if name == 'set-page':
            self.page = operand
            self.loaded_from = None
        elif name == 'set-y':
            self.y = operand
            self.loaded_from = None

    def store(self):
        '''Where a data byte lands; Y then advances, wrapping within the page.'''
        address = (self.page, self.y)
        if self.y is not None:
            self.y = (self.y + 1) % 64
        return address

    def load(self):
        '''Where the byte a read gives came from (None for a dummy read); the register is then loaded.'''
        given = self.loaded_from
        self.loaded_from = self.store()
        if None in self.loaded_from:
            self.loaded_from = None
        return given


class Decoder(srd.Decoder):
    api_version = 3
    id = 'ks0108'
    name = 'KS0108'
    longname = 'KS0108 / HD61202 graphic LCD'
    desc = 'Two 64-column LCD controllers written on the falling edge of E.'
    license = 'gplv3+'
    inputs = ['logic']
    outputs = ['ks0108']
    tags = ['Display']
    channels = tuple(
        {'id': 'd%d' % bit, 'name': 'D%d' % bit, 'desc': 'Data line %d' % bit} for bit in range(8)
    ) + (
        {'id': 'e', 'name': 'E', 'desc': 'Enable: the controllers take a byte as it falls'},
        {'id': 'di', 'name': 'DI', 'desc': 'Data (high) or instruction (low)'},
    )
    optional_channels = (
        {'id': 'cs1', 'name': 'CS1', 'desc': 'Selects the left controller'},
        {'id': 'cs2', 'name': 'CS2', 'desc': 'Selects the right controller'},
        {'id': 'rw', 'name': 'RW', 'desc': 'Read (high): the controller drives D0-D7; or write (low)'},
    )
    options = (
        {'id': 'cs', 'desc': 'Chip selects', 'default': 'active-high',
         'values': ('active-high', 'active-low')},
    )
    annotations = (
        ('instruction', 'Instruction'),
        ('data', 'Data byte'),
    ) + tuple((rule_id, name + ' too short') for rule_id, name, _ in RULES) + (
        ('note', 'Note'),
        ('read', 'Status or data read'),
    )
    annotation_rows = (
        ('instructions', 'Instructions', (INSTRUCTION,)),
        ('data', 'Data', (DATA,)),
        ('reads', 'Reads', (READ,)),
    ) + tuple((rule_id, name, (RULE_CLASS[rule_id],)) for rule_id, name, _ in RULES) + (
        ('notes', 'Notes', (NOTE,)),
    )

    def __init__(self):
        self.reset()

    def reset(self):
        self.samplerate = None
        # The sample at which each edge or change was last seen; None while it has not been.
        self.rise = self.fall = self.address_change = self.data_change = None
        # The first change after the last fall of E, and where the last write cycle began.
        self.first_change = None
        self.last_cycle_start = None
        # The fall of E whose hold times are still open, per group of lines.
        self.data_hold_from = self.address_hold_from = None
        self.hold_note_given = False

    def metadata(self, key, value):
        if key == srd.SRD_CONF_SAMPLERATE:
            self.samplerate = value

    def start(self):
        self.out_python = self.register(srd.OUTPUT_PYTHON)
        self.out_ann = self.register(srd.OUTPUT_ANN)

    def note(self, start, end, text):
        self.put(start, end, self.out_ann, [NOTE, [text]])

    def setup_error(self):
        '''Why the channels or options cannot be decoded, or None.'''
        if self.has_channel(CS1) != self.has_channel(CS2):
            return MESSAGES['one-select']
        if self.options['cs'] not in ('active-high', 'active-low'):
            return MESSAGES['bad-cs-option'].format(self.options['cs'])
        return None

    def decode(self):
        error = self.setup_error()
        if error:
            self.note(0, 0, error)
            return
        if self.has_channel(CS1):
            select_channels = (CS1, CS2)
            controllers = [Controller('left'), Controller('right')]
        else:
            select_channels = ()
            controllers = [Controller('?')]
        active = 1 if self.options['cs'] == 'active-high' else 0
        # Asked once: libsigrokdecode 0.5.3 drops a reference to the bool has_channel returns, so each
        # call wears Python's True or False down.
        reads_seen = self.has_channel(RW)
        address_channels = (DI,) + select_channels
        data_channels = tuple(D0 + bit for bit in range(8))
        conditions = [{E: 'f'}, {E: 'r'}] + [{channel: 'e'} for channel in address_channels + data_channels]
        first_data_condition = LINE_CHANGED + len(address_channels)
        if not self.samplerate:
            self.note(0, 0, MESSAGES['no-samplerate'])

        # The levels of the last sample seen: they stood until the sample before the next wake.
        levels = self.wait()
        while True:
            pins = self.wait(conditions)
            now = self.samplenum
            address_changed = any(self.matched[LINE_CHANGED:first_data_condition])
            data_changed = any(self.matched[first_data_condition:])
            if self.first_change is None and (address_changed or data_changed or self.matched[E_ROSE]):
                self.first_change = now
            if self.matched[E_FELL]:
                # The controllers latch on the falling edge: what the last sample with E high shows.
                takers = [c for c, channel in zip(controllers, select_channels) if levels[channel] == active]
                start = self.cycle_start(now)
                reading = reads_seen and levels[RW] == 1
                (self.read if reading else self.latch)(levels, takers if select_channels else controllers,
                                                       start, now)
                self.fell(now, address_changed, data_changed, reading)
                self.last_cycle_start = start
            else:
                self.hold_ends(now, address_changed, data_changed)
            if self.matched[E_ROSE]:
                self.rose(now, address_changed)
            if data_changed:
                self.data_change = now
            if address_changed:
                self.address_change = now
            levels = pins

    def rose(self, now, address_changed):
        # A hold that lasted until E rose again was long enough.
        self.data_hold_from = self.address_hold_from = None
        if address_changed:
            self.address_change = now
        self.check(E_LOW, self.fall, now)
        self.check(E_CYCLE, self.rise, now)
        self.check(ADDRESS_SETUP, self.address_change, now)
        self.rise = now

    def fell(self, now, address_changed, data_changed, reading):
        '''The checks of a falling edge; the setup is that of the byte latched, before this sample. In a
        read D0-D7 are the controller's: no setup or hold of the bus's to check.'''
        self.check(E_HIGH, self.rise, now)
        if not reading:
            self.check(DATA_SETUP, self.data_change, now)
        self.fall = now
        self.first_change = now if address_changed or data_changed else None
        self.data_hold_from = None if reading else now
        self.address_hold_from = now
        self.hold_ends(now, address_changed, data_changed)

    def hold_ends(self, now, address_changed, data_changed):
        '''A line that changes while its hold after a fall of E is open closes it.'''
        if data_changed and self.data_hold_from is not None:
            self.check_hold(DATA_HOLD, self.data_hold_from, now)
            self.data_hold_from = None
        if address_changed and self.address_hold_from is not None:
            self.check_hold(ADDRESS_HOLD, self.address_hold_from, now)
            self.address_hold_from = None

    def check_hold(self, rule, fall, now):
        '''A change in the very sample in which E fell holds for less than a sample period: too short when
        the period is within the limit, unknown when it is longer.'''
        if not self.samplerate or now > fall:
            self.check(rule, fall, now)
            return
        period_ns = 10**9 / self.samplerate
        if period_ns <= rule[2]:
            self.warn(rule, fall - 1, now, 0)
        elif not self.hold_note_given:
            self.hold_note_given = True
            self.note(fall - 1, now, MESSAGES['hold-not-checked'].format(tenths(round(period_ns, 1)), rule[2]))

    def check(self, rule, since, now):
        '''A warning over the time measured when it is shorter than the rule's minimum.'''
        if not self.samplerate or since is None:
            return
        if (now - since) * 10**9 >= rule[2] * self.samplerate:
            return
        # Rounded down to 0.1 ns, so a time just short of the minimum never reads as the minimum.
        self.warn(rule, since, now, (now - since) * 10**10 // self.samplerate / 10)

    def warn(self, rule, start, end, measured_ns):
        rule_id, name, minimum_ns = rule
        long_text, medium_text, short_text = MESSAGES['too-short']
        measured = tenths(measured_ns)
        texts = [long_text.format(name, measured, minimum_ns), medium_text.format(measured, minimum_ns),
                 short_text.format(measured)]
        self.put(start, end, self.out_ann, [RULE_CLASS[rule_id], texts])

    def cycle_start(self, now):
        '''Where the write cycle that ends now began: at the fall of E before it, so that the cycles
        of a busy bus lie side by side; at its own first change when the bus stood idle before it for
        longer than the cycle before took.'''
        first = self.first_change if self.first_change is not None else now
        if self.fall is None or first - self.fall > self.fall - self.last_cycle_start:
            return first
        return self.fall

    def latch(self, levels, takers, start, now):
        '''What the selected controllers take at a falling edge of E, annotated over its write cycle.'''
        if not takers:
            return
        byte = sum(levels[D0 + bit] << bit for bit in range(8))
        halves = tuple(c.half for c in takers)
        half = 'both' if len(takers) == 2 else takers[0].half
        if levels[DI]:
            addresses = [c.store() for c in takers]
            texts = self.data_texts(half, takers, addresses, byte)
            self.put(start, now, self.out_ann, [DATA, texts])
            self.put(start, now, self.out_python, ['DATA', [halves, byte, addresses]])
            return
        name, operand = instruction(byte)
        for controller in takers:
            controller.execute(name, operand)
        long_text, medium_text, short_text = INSTRUCTIONS[name]
        texts = [half + ': ' + long_text.format(operand),
                 SHORT_HALVES[half] + ' ' + medium_text.format(operand), short_text.format(operand)]
        self.put(start, now, self.out_ann, [INSTRUCTION, texts])
        self.put(start, now, self.out_python, ['INSTRUCTION', [halves, byte]])

    def read(self, levels, givers, start, now):
        '''What the selected controllers give in a read, as the last sample with E high shows it.'''
        if not givers:
            return
        byte = sum(levels[D0 + bit] << bit for bit in range(8))
        halves = tuple(c.half for c in givers)
        half = 'both' if len(givers) == 2 else givers[0].half
        if not levels[DI]:
            words = [set_word if byte & bit else clear_word for bit, set_word, clear_word in STATUS_FLAGS]
            flags = ' '.join(word for word in words if word)
            texts = ['{}: status {}'.format(half, flags), '{} st {:02X}'.format(SHORT_HALVES[half], byte),
                     '{:02X}'.format(byte)]
            self.put(start, now, self.out_ann, [READ, texts])
            self.put(start, now, self.out_python, ['STATUS', [halves, byte]])
            return
        addresses = [c.load() for c in givers]
        texts = self.data_texts(half, givers, addresses, byte, reading=True)
        self.put(start, now, self.out_ann, [READ, texts])
        self.put(start, now, self.out_python, ['READ', [halves, byte, addresses]])

    @staticmethod
    def data_texts(half, takers, addresses, byte, reading=False):
        '''One annotation for every controller that takes the byte (or gives it, reading), naming where it
        lands in each (or where it came from).'''
        def place(address):
            if reading and address is None:
                return DUMMY_TEXTS
            long_form, medium_form = READ_TEXTS if reading else DATA_TEXTS
            page, y = address
            return long_form.format(shown(page), shown(y)), medium_form.format(shown(page), shown(y))

        places = [place(address) for address in addresses]
        if len(set(places)) == 1:
            long_text = '{}: {}'.format(half, places[0][0])
            medium_text = '{} {}'.format(SHORT_HALVES[half], places[0][1])
        else:
            long_text = ', '.join('{}: {}'.format(c.half, place[0]) for c, place in zip(takers, places))
            medium_text = ', '.join('{} {}'.format(SHORT_HALVES[c.half], place[1])
                                    for c, place in zip(takers, places))
        return [long_text + ' = 0x{:02X}'.format(byte), medium_text + ' {:02X}'.format(byte),
                '{:02X}'.format(byte)]
