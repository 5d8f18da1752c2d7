// A reader of an XLS file's BIFF8 records for the report tests, under
// Debian's python3 (the compound file opened with xlrd's own compdoc):
// each sheet's page setup and the Office drawing layer, its containers
// walked and their lengths checked.
#ifndef TESTS_REPORT_XLS_RECORDS_H
#define TESTS_REPORT_XLS_RECORDS_H

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "report_fixture.h"

namespace klvtest {

// Prints, for the workbook's drawing group (MSODRAWINGGROUP and its
// CONTINUE records): "group DRAWINGS SHAPES BLIPS" and per picture of its
// store "blip N png WIDTH HEIGHT" (the PNG's own size), having checked the
// store entry's size and digest against the picture it holds; with a
// second argument the first picture's PNG bytes are written to that file.
// For each sheet (numbered from 0): "setup SHEET PAPER PORTRAIT FITWIDTH
// FITHEIGHT FITTOPAGE LEFT RIGHT TOP BOTTOM" (SETUP, WSBOOL's fit flag,
// the margins in inches; "-" for a record the sheet lacks), and per
// picture shape of its drawing (MSODRAWING, then its OBJ) "picture SHEET
// BLIP COL0 ROW0 COL1 ROW1 OBJTYPE ROWTWIPS" with the anchor's cells, the
// object's type and the height of the rows it covers ("mixed" when they
// differ). "bad WHY" when a record does not hold together.
inline constexpr char kXlsRecords[] = R"(
import hashlib, struct, sys
from xlrd import compdoc
data = open(sys.argv[1], 'rb').read()
stream = compdoc.CompDoc(data, logfile=sys.stderr).get_named_stream('Workbook')
records, at = [], 0
while at + 4 <= len(stream):
    rid, n = struct.unpack_from('<HH', stream, at)
    body = stream[at + 4:at + 4 + n]
    # The drawing records go on in CONTINUE records.
    if rid == 0x3C and records and records[-1][0] in (0xEB, 0xEC):
        records[-1] = (records[-1][0], records[-1][1] + body)
    else:
        records.append((rid, body))
    at += 4 + n
if at != len(stream):
    print('bad stream length')

def art(buf, at, end):
    out = []
    while at < end:
        if at + 8 > end:
            raise ValueError('record header past its container')
        vi, kind, n = struct.unpack_from('<HHI', buf, at)
        if at + 8 + n > end:
            raise ValueError('record 0x%04X past its container' % kind)
        kids = art(buf, at + 8, at + 8 + n) if vi & 0xF == 0xF else None
        out.append((kind, vi >> 4, buf[at + 8:at + 8 + n], kids))
        at += 8 + n
    return out

def find(tree, kind):
    for r in tree:
        if r[0] == kind:
            yield r
        if r[3] is not None:
            yield from find(r[3], kind)

def png_size(png):
    if png[:8] != b'\x89PNG\r\n\x1a\n' or png[12:16] != b'IHDR':
        raise ValueError('not a PNG')
    return struct.unpack('>II', png[16:24])

blips, sheet, setups = [], -1, {}
try:
    for i, (rid, body) in enumerate(records):
        if rid == 0x0809:
            kind, = struct.unpack_from('<H', body, 2)
            if kind == 0x10:
                sheet += 1
                setups[sheet] = {}
        elif rid == 0xEB:
            tree = art(body, 0, len(body))
            if len(tree) != 1 or tree[0][0] != 0xF000:
                raise ValueError('the drawing group is no one container')
            dgg = next(find(tree, 0xF006))[2]
            spidmax, clusters, shapes, drawings = struct.unpack_from('<IIII', dgg)
            if len(dgg) != 16 + 8 * (clusters - 1):
                raise ValueError('clusters')
            store = next(find(tree, 0xF001))
            for bse in store[3]:
                if bse[0] != 0xF007:
                    raise ValueError('store entry 0x%04X' % bse[0])
                b = bse[2]
                win, mac = b[0], b[1]
                uid = b[2:18]
                size, refs, delay = struct.unpack_from('<III', b, 20)
                if b[33] != 0:
                    raise ValueError('a named store entry')
                blip = art(b, 36, len(b))
                if len(blip) != 1 or size != 8 + len(blip[0][2]) or delay != 0 or refs < 1:
                    raise ValueError('store entry sizes')
                kind, inst, rec = blip[0][0], blip[0][1], blip[0][2]
                if kind != 0xF01E or inst != 0x6E0 or win != 6:
                    raise ValueError('not a PNG entry: 0x%04X' % kind)
                png = rec[17:]
                if rec[:16] != uid or hashlib.md5(png).digest() != uid:
                    raise ValueError('the digest is not the PNG\'s')
                blips.append(png)
            if store[1] != len(blips):
                raise ValueError('store count')
            print('group', drawings, shapes, len(blips))
            for k, png in enumerate(blips):
                print('blip', k + 1, 'png', *png_size(png))
        elif rid == 0x00A1:
            setups[sheet].update(zip(('paper', 'scale', 'start', 'fitw', 'fith', 'flags'),
                                     struct.unpack_from('<6H', body)))
        elif rid == 0x0081:
            setups[sheet]['wsfit'], = struct.unpack_from('<H', body)
        elif rid in (0x26, 0x27, 0x28, 0x29):
            setups[sheet][rid], = struct.unpack_from('<d', body)
        elif rid == 0xEC:
            tree = art(body, 0, len(body))
            if len(tree) != 1 or tree[0][0] != 0xF002:
                raise ValueError('the drawing is no one container')
            count, last = struct.unpack_from('<II', next(find(tree, 0xF008))[2])
            sps = list(find(tree, 0xF004))
            if count != len(sps):
                raise ValueError('shape count')
            for sp in sps:
                fsp = next(find(sp[3], 0xF00A))
                if fsp[1] != 75:
                    continue
                opts = next(find(sp[3], 0xF00B))
                props = dict(struct.unpack_from('<HI', opts[2], 6 * k) for k in range(opts[1]))
                pib = props.get(0x4104, 0)
                if not 1 <= pib <= len(blips):
                    raise ValueError('picture %d not in the store' % pib)
                anchor = struct.unpack_from('<9H', next(find(sp[3], 0xF010))[2])
                if records[i + 1][0] != 0x5D:
                    raise ValueError('no OBJ after the drawing')
                obj = records[i + 1][1]
                ft, cb, ot = struct.unpack_from('<HHH', obj)
                if ft != 0x15 or cb != 18:
                    raise ValueError('OBJ without its common data')
                heights = set()
                for r in range(anchor[3], anchor[7] + (1 if anchor[8] else 0)):
                    h = [struct.unpack_from('<H', b, 6)[0] for k, b in records if k == 0x208 and struct.unpack_from('<H', b)[0] == r]
                    heights.add(h[0] if h else None)
                print('picture', sheet, pib, anchor[1], anchor[3], anchor[5], anchor[7], ot,
                      heights.pop() if len(heights) == 1 else 'mixed')
except (ValueError, StopIteration, struct.error, IndexError) as e:
    print('bad', e)
for s, st in sorted(setups.items()):
    v = lambda k: '-' if k not in st else ('%.4f' % st[k] if isinstance(st[k], float) else st[k])
    portrait = '-' if 'flags' not in st else (st['flags'] >> 1) & 1
    fit = '-' if 'wsfit' not in st else (st['wsfit'] >> 8) & 1
    print('setup', s, v('paper'), portrait, v('fitw'), v('fith'), fit, v(0x26), v(0x27), v(0x28), v(0x29))
if len(sys.argv) > 2 and blips:
    open(sys.argv[2], 'wb').write(blips[0])
)";

// What kXlsRecords says of XLS file `xls`: its lines, and the first
// picture's PNG (written beside the file, then removed).
struct XlsFacts {
  std::vector<std::string> lines;
  std::string png;
  // The lines starting with `kind` and a space, less that word.
  std::vector<std::string> Of(const std::string& kind) const {
    std::vector<std::string> out;
    for (const std::string& l : lines)
      if (l.rfind(kind + " ", 0) == 0) out.push_back(l.substr(kind.size() + 1));
    return out;
  }
};

inline XlsFacts ReadXlsRecords(const std::string& xls) {
  XlsFacts f;
  const std::string png = xls + ".png";
  std::string said;
  EXPECT_EQ(RunProgram({"/usr/bin/python3", "-c", kXlsRecords, xls, png}, &said), 0) << said;
  std::istringstream in(said);
  for (std::string line; std::getline(in, line);) f.lines.push_back(line);
  if (std::filesystem::exists(png)) {
    std::ostringstream bytes;
    bytes << std::ifstream(png, std::ios::binary).rdbuf();
    f.png = bytes.str();
    std::filesystem::remove(png);
  }
  return f;
}

// The PNG bytes of the first \pngblip picture of RTF text `rtf` ("" when
// it has none).
inline std::string RtfPicturePng(const std::string& rtf) {
  const size_t at = rtf.find("\\pngblip");
  if (at == std::string::npos) return "";
  const size_t hex = rtf.find('\n', at);
  std::string png;
  int high = -1;
  for (size_t i = hex; i < rtf.size() && rtf[i] != '}'; ++i) {
    const char c = rtf[i];
    const int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (v < 0) continue;
    if (high < 0) {
      high = v;
    } else {
      png += static_cast<char>(high * 16 + v);
      high = -1;
    }
  }
  return png;
}

}  // namespace klvtest

#endif  // TESTS_REPORT_XLS_RECORDS_H
