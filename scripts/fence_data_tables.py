#!/usr/bin/env python3
"""Fences Qt Test data functions with clang-format off/on: their row tables are laid out by hand."""
import re, sys

def body_end(text, start):
    """Index just past the brace that closes the block opening at text[start] == '{'."""
    i, depth, n = start, 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            i = text.find('\n', i); i = n if i < 0 else i; continue
        if text.startswith('/*', i):
            i = text.find('*/', i) + 2; continue
        m = re.match(r'(?:u8|u|U|L)?R"([^(\s]*)\(', text[i:i+40])
        if m and (i == 0 or not (text[i-1].isalnum() or text[i-1] == '_')):
            close = ')' + m.group(1) + '"'
            i = text.find(close, i + m.end()) + len(close); continue
        if c == '"' or (c == "'" and not text[i-1].isalnum()):
            j = i + 1
            while text[j] != c:
                j += 2 if text[j] == '\\' else 1
            i = j + 1; continue
        if c == '{': depth += 1
        elif c == '}':
            depth -= 1
            if depth == 0: return i + 1
        i += 1
    raise ValueError('unbalanced')

for path in sys.argv[1:]:
    text = open(path).read()
    out, pos = [], 0
    for m in re.finditer(r'^([ \t]*)void \w+_data\(\)[^\n{]*\n?[ \t]*\{', text, re.M):
        if m.start() < pos: continue
        line_start = m.start()
        prev = text[:line_start].rstrip('\n').rsplit('\n', 1)[-1].strip()
        if prev == '// clang-format off': continue
        end = body_end(text, m.end() - 1)
        indent = m.group(1)
        out.append(text[pos:line_start])
        out.append(f'{indent}// clang-format off\n')
        out.append(text[line_start:end])
        out.append(f'\n{indent}// clang-format on')
        pos = end
    out.append(text[pos:])
    new = ''.join(out)
    if new != text:
        open(path, 'w').write(new)
