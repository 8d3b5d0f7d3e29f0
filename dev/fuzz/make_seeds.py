#!/usr/bin/env python3
"""Writes the fuzzers' seed corpora (fuzz/corpus/<fuzzer>/) and dictionaries.

The encoder below is written from the codec's wire facts, apart from the C++
one, so that the seeds do not merely echo what the code under test writes.
Run it from anywhere; it replaces the seed files it owns.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


class I32List(list):
    pass


class I64List(list):
    pass


class F64List(list):
    pass


class F32List(list):
    pass


class Int64(int):
    pass


def put_size(out, n):
    if n < 254:
        out.append(n)
    elif n <= 0xFFFF:
        out.append(254)
        out += struct.pack('<H', n)
    else:
        out.append(255)
        out += struct.pack('<I', n)


def pad(out, alignment):
    while len(out) % alignment:
        out.append(0)


def put_typed(out, type_byte, fmt, width, items):
    out.append(type_byte)
    put_size(out, len(items))
    pad(out, width)
    for item in items:
        out += struct.pack('<' + fmt, item)


def put(out, value):
    """Appends one value; alignment counts from the message's first byte."""
    if value is None:
        out.append(0)
    elif value is True:
        out.append(1)
    elif value is False:
        out.append(2)
    elif isinstance(value, Int64) or (isinstance(value, int) and
                                      not -2**31 <= value < 2**31):
        out.append(4)
        out += struct.pack('<q', value)
    elif isinstance(value, int):
        out.append(3)
        out += struct.pack('<i', value)
    elif isinstance(value, float):
        out.append(6)
        pad(out, 8)
        out += struct.pack('<d', value)
    elif isinstance(value, str):
        data = value.encode('utf-8')
        out.append(7)
        put_size(out, len(data))
        out += data
    elif isinstance(value, bytes):
        out.append(8)
        put_size(out, len(value))
        out += value
    elif isinstance(value, I32List):
        put_typed(out, 9, 'i', 4, value)
    elif isinstance(value, I64List):
        put_typed(out, 10, 'q', 8, value)
    elif isinstance(value, F64List):
        put_typed(out, 11, 'd', 8, value)
    elif isinstance(value, F32List):
        put_typed(out, 14, 'f', 4, value)
    elif isinstance(value, list):
        out.append(12)
        put_size(out, len(value))
        for item in value:
            put(out, item)
    elif isinstance(value, dict):
        out.append(13)
        put_size(out, len(value))
        for key, item in value.items():
            put(out, key)
            put(out, item)
    else:
        raise TypeError(value)


def message(value):
    out = bytearray()
    put(out, value)
    return bytes(out)


def call(method, arguments=None):
    out = bytearray()
    put(out, method)
    put(out, arguments)
    return bytes(out)


def success(value):
    out = bytearray([0])
    put(out, value)
    return bytes(out)


def error(code, text, details=None):
    out = bytearray([1])
    for value in (code, text, details):
        put(out, value)
    return bytes(out)


CODEC_SEEDS = {
    'scalars': message([None, True, False, 7, Int64(-5), 2**40, 0.5, 'é']),
    'typed_lists': message([b'\x00\x01', I32List([1, -1]), I64List([2**33]),
                            F64List([1.5]), F32List([0.25]), I32List([])]),
    'nested_map': message({'ip': '10.0.0.1', 3: [{'a': None}], 1.5: b''}),
    'long_string': message('x' * 300),
    'large_int_text': bytes([5, 4]) + b'ff00',
    'set_hive_call': call('set_hive', {'ip': '10.0.0.1', 'port': '443'}),
    'success_envelope': success({'ok': True}),
    'error_envelope': error('symbol_not_found', 'Failed to lookup DetectVM'),
    'error_with_trace': error('e', None, 1) + message('stack'),
    'float_after_name': call('x', 0.25),
}

def burst(*messages):
    """A channel fuzzer input: messages as libFuzzer's random-length strings
    (each backslash doubled), separated by a backslash and another byte."""
    return b'\\;'.join(m.replace(b'\\', b'\\\\') for m in messages)


CHANNEL_SEEDS = {
    'access': burst(call('access')),
    'init': burst(call('init', {'app': 'brenvo', 'device_name': 'pc',
                                'data_path': 'C:\\data'})),
    'on_proxy': burst(call('on', {'useProxy': '1', 'tlsMode': 'auto',
                                  'dnsMode': 'doh'})),
    'off': burst(call('off')),
    'get_status': burst(call('get_status')),
    'set_hive': burst(call('set_hive', {'ip': '10.0.0.1', 'port': '443',
                                        'hive': 'eu', 'dnsProtocol': 'udp',
                                        'uploadSpeedLimit': '0',
                                        'downloadSpeedLimit': '0',
                                        'ipv6Enable': 'false'})),
    'set_token': burst(call('set_token', {'app': 'a', 'uid': 'u',
                                          'token': 't', 'device': 'd',
                                          'version': '1'})),
    'set_cidr_rules': burst(call('set_cidr_rules',
                                 {'cidrRules': '10.0.0.0/8,, 192.168.0.0/16,'})),
    'tunnel_property': burst(call('tunnel_property', {'key': 7})),
    'detect_vm': burst(call('detect_vm', {'fields': 'cpu,bios'})),
    'set_auto_start': burst(call('set_auto_start',
                                 {'enable': '1', 'taskName': 'Brenvo',
                                  'appPath': 'C:\\b.exe'})),
    'list_arguments': burst(call('get_device_id', ['not', 'a', 'map'])),
    'unknown_name': burst(call('uninstall_driver')),
    'not_a_call': burst(message({'access': None})),
    # Overlapping calls: two switch-ons, two inits, one option twice, and a
    # switch-on racing the switch-off and the shutdown of "access".
    'two_ons': burst(call('on', {'useProxy': '1'}), call('on')),
    'two_inits': burst(call('init', {'app': 'a'}), call('init', {'app': 'b'})),
    'one_option_twice': burst(call('set_rules', {'rules': 'a.com'}),
                              call('set_rules', {'rules': 'b.com'}),
                              call('set_rules', {'rules': 'a.com'})),
    'on_off_access': burst(call('set_cidr_rules', {'cidrRules': '10.0.0.0/8'}),
                           call('on', {'tlsMode': 't'}), call('off'),
                           call('access'), call('get_status')),
}

CHANNEL_WORDS = [
    'access', 'init', 'install_driver', 'tunnel_property', 'tunnel_exit',
    'on', 'off', 'get_status', 'set_hive', 'set_token', 'set_force_routing',
    'set_rules', 'set_cidr_rules', 'set_process_rules', 'set_adapter_rules',
    'get_device_id', 'get_tunnel_version', 'detect_vm', 'repair_network',
    'op_uninstall_driver', 'is_auto_start_enabled', 'set_auto_start',
    'useProxy', 'tlsMode', 'dnsMode', 'key', 'fields', 'taskName', 'appPath',
    'enable', 'cidrRules', 'ip', 'port', 'token', 'rules', 'state',
]


def dictionary_line(data):
    return '"' + ''.join('\\x%02x' % b for b in data) + '"\n'


def write_seeds(folder, seeds):
    path = os.path.join(HERE, 'corpus', folder)
    os.makedirs(path, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(path, name), 'wb') as f:
            f.write(data)


def main():
    write_seeds('codec', CODEC_SEEDS)
    write_seeds('channel', CHANNEL_SEEDS)
    # Each word as the string value it travels as: type byte, size, text.
    with open(os.path.join(HERE, 'channel.dict'), 'w') as f:
        f.write('# Method names and argument keys as string values.\n')
        for word in CHANNEL_WORDS:
            f.write(dictionary_line(message(word)))
        f.write('# The end of one message of a burst.\n')
        f.write(dictionary_line(b'\\;'))
    with open(os.path.join(HERE, 'codec.dict'), 'w') as f:
        f.write('# Size prefixes and padding-sensitive type bytes.\n')
        for data in (b'\xfe\x00\x01', b'\xff\x00\x00\x01\x00', b'\x06',
                     b'\x0b', b'\x0e', b'\x0c', b'\x0d', b'\x05'):
            f.write(dictionary_line(data))


if __name__ == '__main__':
    main()
