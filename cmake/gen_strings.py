#!/usr/bin/env python3
"""Compile string-table text files (id TAB text, UTF-8) into a sorted C++ table.

Escapes in the text: \\n, \\t, \\\\ . Lines starting with '#' and blank lines are skipped.
A duplicate id is an error, so two subsystems can never silently disagree on a text.
"""
import sys


def unescape(s):
    out, i = [], 0
    while i < len(s):
        c = s[i]
        if c == '\\' and i + 1 < len(s):
            n = s[i + 1]
            out.append({'n': '\n', 't': '\t', '\\': '\\'}.get(n, '\\' + n))
            i += 2
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def cpp_literal(s):
    b = s.encode('utf-8')
    parts = []
    for ch in b:
        if ch in (0x22, 0x5C):
            parts.append('\\' + chr(ch))
        elif 0x20 <= ch < 0x7F and ch != 0x3F:  # keep '?' escaped: no trigraphs
            parts.append(chr(ch))
        else:
            parts.append('\\%03o' % ch)
    return '"' + ''.join(parts) + '"'


def main():
    out_path, inputs = sys.argv[1], sys.argv[2:]
    table = {}
    for path in sorted(inputs):
        with open(path, encoding='utf-8') as f:
            for lineno, line in enumerate(f, 1):
                line = line.rstrip('\n')
                if not line or line.startswith('#'):
                    continue
                key, sep, text = line.partition('\t')
                if not sep or not key.strip().isdigit():
                    sys.exit(f'{path}:{lineno}: expected "id<TAB>text"')
                sid = int(key)
                if sid in table:
                    sys.exit(f'{path}:{lineno}: string id {sid} defined twice')
                table[sid] = unescape(text)
    with open(out_path, 'w', encoding='utf-8') as f:
        f.write('// Generated from res/strings/*.txt. Do not edit.\n')
        f.write('#include "platform/core/StringTable.h"\n\n')
        f.write('namespace orv::detail {\n')
        f.write('extern const BuiltinString kBuiltinStrings[] = {\n')
        for sid in sorted(table):
            f.write(f'    {{{sid}u, {cpp_literal(table[sid])}}},\n')
        if not table:
            f.write('    {0u, ""},\n')
        f.write('};\n')
        f.write(f'extern const unsigned kBuiltinStringCount = {len(table)}u;\n')
        f.write('}  // namespace orv::detail\n')


if __name__ == '__main__':
    main()
