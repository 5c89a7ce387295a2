# SPDX-License-Identifier: GPL-3.0-or-later
import sigrokdecode as srd

# Channel indices: the required channels first, then the optional ones.
D0, E, DI, CS1, CS2 = 0, 8, 9, 10, 11

# Annotation classes, in the order of Decoder.annotations.
INSTRUCTION, DATA, WARNING, NOTE = range(4)

# Every text the decoder writes.
MESSAGES = {
    'display-off': 'Display off',
    'display-on': 'Display on',
    'set-y': 'Set Y {}',
    'set-page': 'Set page {}',
    'start-line': 'Start line {}',
    'unknown': 'Unknown 0x{:02X}',
    'data': 'page {} Y {} = 0x{:02X}',
    'too-short': '{} {} ns < {} ns',
    'no-samplerate': 'No sample rate: write-cycle timing not checked',
}

# The halves as the short texts name them, for when the long ones do not fit in PulseView.
SHORT_HALVES = {'left': 'L', 'right': 'R', 'both': 'L+R', '?': '?'}

# The write cycle's minimum times in ns, each measured back from the edge of E that ends it.
E_HIGH = ('E high', 450)
E_LOW = ('E low', 450)
E_CYCLE = ('E cycle', 1000)
ADDRESS_SETUP = ('D/I and select setup before E rose', 140)
DATA_SETUP = ('data setup before E fell', 200)


def instruction(byte):
    '''The message an instruction byte gives, and its operand.'''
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


class ChannelError(Exception):
    pass


def shown(address):
    return '?' if address is None else address


class Controller:
    '''The address registers of one controller; None until an instruction sets them.'''

    def __init__(self, half):
        self.half = half
        self.page = None
        self.y = None

    def execute(self, message, operand):
        if message == 'set-page':
            self.page = operand
        elif message == 'set-y':
            self.y = operand

    def store(self, byte):
        '''The text of a data byte landing here; Y then advances, wrapping within the page.'''
        text = MESSAGES['data'].format(shown(self.page), shown(self.y), byte)
        if self.y is not None:
            self.y = (self.y + 1) % 64
        return text


class Decoder(srd.Decoder):
    api_version = 3
    id = 'ks0108'
    name = 'KS0108'
    longname = 'KS0108 / HD61202 graphic LCD'
    desc = 'Two 64-column LCD controllers written on the falling edge of E.'
    license = 'gplv3+'
    inputs = ['logic']
    outputs = []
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
    )
    options = (
        {'id': 'cs', 'desc': 'Chip selects', 'default': 'active-high',
         'values': ('active-high', 'active-low')},
    )
    annotations = (
        ('instruction', 'Instruction'),
        ('data', 'Data byte'),
        ('warning', 'Write-cycle time too short'),
        ('note', 'Note'),
    )
    annotation_rows = (
        ('instructions', 'Instructions', (INSTRUCTION,)),
        ('data', 'Data', (DATA,)),
        ('warnings', 'Warnings', (WARNING, NOTE)),
    )

    def __init__(self):
        self.reset()

    def reset(self):
        self.samplerate = None
        # The sample at which each edge was last seen; None while it has not been.
        self.rise = self.fall = self.address_change = self.data_change = None

    def metadata(self, key, value):
        if key == srd.SRD_CONF_SAMPLERATE:
            self.samplerate = value

    def start(self):
        self.out_ann = self.register(srd.OUTPUT_ANN)

    def selects(self):
        '''The select channels and the controllers they select; one unnamed controller without them.'''
        has_cs1, has_cs2 = self.has_channel(CS1), self.has_channel(CS2)
        if has_cs1 != has_cs2:
            raise ChannelError('Connect both CS1 and CS2, or neither.')
        if not has_cs1:
            return (), [Controller('?')]
        return (CS1, CS2), [Controller('left'), Controller('right')]

    def conditions(self, select_channels):
        '''Falling and rising edge of E first; with a sample rate, every change of the other lines.'''
        wanted = [{E: 'f'}, {E: 'r'}]
        if self.samplerate:
            wanted += [{channel: 'e'} for channel in (DI,) + select_channels]
            wanted += [{D0 + bit: 'e'} for bit in range(8)]
        return wanted

    def decode(self):
        select_channels, controllers = self.selects()
        conditions = self.conditions(select_channels)
        first_data_condition = 3 + len(select_channels)
        active = 1 if self.options['cs'] == 'active-high' else 0
        if not self.samplerate:
            self.put(0, 0, self.out_ann, [NOTE, [MESSAGES['no-samplerate']]])
        while True:
            pins = self.wait(conditions)
            now = self.samplenum
            if self.samplerate:
                if any(self.matched[2:first_data_condition]):
                    self.address_change = now
                if any(self.matched[first_data_condition:]):
                    self.data_change = now
            if self.matched[1]:
                self.check(E_LOW, self.fall, now)
                self.check(E_CYCLE, self.rise, now)
                self.check(ADDRESS_SETUP, self.address_change, now)
                self.rise = now
            if self.matched[0]:
                self.check(E_HIGH, self.rise, now)
                self.check(DATA_SETUP, self.data_change, now)
                takers = [c for c, channel in zip(controllers, select_channels) if pins[channel] == active]
                self.latch(pins, takers if select_channels else controllers, now)
                self.fall = now

    def latch(self, pins, takers, now):
        '''What the selected controllers take at a falling edge of E, annotated from E's rise.'''
        if not takers:
            return
        start = self.rise if self.rise is not None else 0
        byte = sum(pins[D0 + bit] << bit for bit in range(8))
        if pins[DI]:
            for controller in takers:
                texts = [controller.half + ': ' + controller.store(byte),
                         SHORT_HALVES[controller.half] + ': {:02X}'.format(byte)]
                self.put(start, now, self.out_ann, [DATA, texts])
            return
        message, operand = instruction(byte)
        for controller in takers:
            controller.execute(message, operand)
        half = 'both' if len(takers) == 2 else takers[0].half
        text = MESSAGES[message].format(operand)
        texts = [half + ': ' + text, SHORT_HALVES[half] + ': ' + text]
        self.put(start, now, self.out_ann, [INSTRUCTION, texts])

    def check(self, rule, since, now):
        '''A warning over the time measured when it is shorter than the rule's minimum.'''
        if not self.samplerate or since is None:
            return
        name, minimum_ns = rule
        if (now - since) * 10**9 >= minimum_ns * self.samplerate:
            return
        # Rounded down to 0.1 ns, so a time just short of the minimum never reads as the minimum.
        measured_ns = (now - since) * 10**10 // self.samplerate / 10
        text = MESSAGES['too-short'].format(name, '{:g}'.format(measured_ns), minimum_ns)
        self.put(since, now, self.out_ann, [WARNING, [text, name]])
