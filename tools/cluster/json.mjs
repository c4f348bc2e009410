// JSON read as the C++ side reads a peer's message (nlohmann-json, through
// engine::rooms::protocol::ParseMessage), so that the nodes accept and refuse what the keeper
// and the mosquitto rule accept and refuse. JSON.parse differs: it cannot tell 1.0 from 1 or
// -0 from 0, reads 1e400 as Infinity and takes lone escaped surrogates. A NUL byte anywhere
// and a leading byte-order mark make no JSON there.
//
// Values: objects are Maps (the last of a repeated key wins, as there), arrays are arrays,
// strings are strings, numbers are Num, true, false and null themselves.

// A number with the type nlohmann gives it: 'u' (a non-negative integer that fits 64 bits),
// 'i' (a negative one that fits), 'f' (any other, a double); `value` is a BigInt for the
// first two.
export class Num {
  constructor (kind, value) {
    this.kind = kind
    this.value = value
  }

  isInteger () { return this.kind !== 'f' }
  toNumber () { return Number(this.value) }
}

const U64_MAX = (1n << 64n) - 1n
const I64_MIN = -(1n << 63n)

class Reader {
  constructor (bytes) {
    this.b = bytes
    this.i = 0
  }

  fail () { throw new SyntaxError('not JSON as the C++ reader reads it') }

  // The byte at i, or -1 at the end.
  peek () {
    return this.i < this.b.length ? this.b[this.i] : -1
  }

  space () {
    for (;;) {
      const c = this.peek()
      if (c !== 0x20 && c !== 0x09 && c !== 0x0a && c !== 0x0d) return
      ++this.i
    }
  }

  literal (word, value) {
    for (let k = 0; k < word.length; ++k) if (this.b[this.i + k] !== word.charCodeAt(k)) this.fail()
    this.i += word.length
    return value
  }

  value () {
    this.space()
    const c = this.peek()
    if (c === 0x7b) return this.object()
    if (c === 0x5b) return this.array()
    if (c === 0x22) return this.string()
    if (c === 0x74) return this.literal('true', true)
    if (c === 0x66) return this.literal('false', false)
    if (c === 0x6e) return this.literal('null', null)
    if (c === 0x2d || (c >= 0x30 && c <= 0x39)) return this.number()
    return this.fail()
  }

  object () {
    ++this.i
    const out = new Map()
    this.space()
    if (this.peek() === 0x7d) {
      ++this.i
      return out
    }
    for (;;) {
      this.space()
      if (this.peek() !== 0x22) this.fail()
      const key = this.string()
      this.space()
      if (this.peek() !== 0x3a) this.fail()
      ++this.i
      out.set(key, this.value())
      this.space()
      const c = this.peek()
      ++this.i
      if (c === 0x7d) return out
      if (c !== 0x2c) this.fail()
    }
  }

  array () {
    ++this.i
    const out = []
    this.space()
    if (this.peek() === 0x5d) {
      ++this.i
      return out
    }
    for (;;) {
      out.push(this.value())
      this.space()
      const c = this.peek()
      ++this.i
      if (c === 0x5d) return out
      if (c !== 0x2c) this.fail()
    }
  }

  hex4 () {
    let v = 0
    for (let k = 0; k < 4; ++k) {
      const c = this.b[this.i++]
      const d = c >= 0x30 && c <= 0x39 ? c - 0x30 : c >= 0x41 && c <= 0x46 ? c - 0x37 : c >= 0x61 && c <= 0x66 ? c - 0x57 : -1
      if (d < 0) this.fail()
      v = v * 16 + d
    }
    return v
  }

  string () {
    ++this.i
    let out = ''
    let start = this.i
    for (;;) {
      const c = this.i < this.b.length ? this.b[this.i] : -1
      if (c < 0x20) this.fail() // the end or a control character
      if (c === 0x22) {
        out += this.b.toString('utf8', start, this.i++)
        return out
      }
      if (c === 0x5c) {
        out += this.b.toString('utf8', start, this.i)
        const e = this.b[++this.i]
        ++this.i
        const simple = { 0x22: '"', 0x5c: '\\', 0x2f: '/', 0x62: '\b', 0x66: '\f', 0x6e: '\n', 0x72: '\r', 0x74: '\t' }[e]
        if (simple !== undefined) {
          out += simple
        } else if (e === 0x75) {
          let cp = this.hex4()
          if (cp >= 0xd800 && cp <= 0xdbff) {
            // Only a pair: a high surrogate followed by an escaped low one.
            if (this.b[this.i] !== 0x5c || this.b[this.i + 1] !== 0x75) this.fail()
            this.i += 2
            const low = this.hex4()
            if (low < 0xdc00 || low > 0xdfff) this.fail()
            cp = 0x10000 + ((cp - 0xd800) << 10) + (low - 0xdc00)
          } else if (cp >= 0xdc00 && cp <= 0xdfff) {
            this.fail()
          }
          out += String.fromCodePoint(cp)
        } else {
          this.fail()
        }
        start = this.i
        continue
      }
      if (c < 0x80) {
        ++this.i
        continue
      }
      this.utf8(c)
    }
  }

  // One well-formed UTF-8 sequence (no overlong form, no surrogate, nothing past U+10FFFF).
  utf8 (c) {
    const b = this.b
    const i = this.i
    const t = (k, lo = 0x80, hi = 0xbf) => i + k < b.length && b[i + k] >= lo && b[i + k] <= hi
    let n = 0
    if (c >= 0xc2 && c <= 0xdf) n = t(1) ? 2 : 0
    else if (c === 0xe0) n = t(1, 0xa0) && t(2) ? 3 : 0
    else if ((c >= 0xe1 && c <= 0xec) || c === 0xee || c === 0xef) n = t(1) && t(2) ? 3 : 0
    else if (c === 0xed) n = t(1, 0x80, 0x9f) && t(2) ? 3 : 0
    else if (c === 0xf0) n = t(1, 0x90) && t(2) && t(3) ? 4 : 0
    else if (c >= 0xf1 && c <= 0xf3) n = t(1) && t(2) && t(3) ? 4 : 0
    else if (c === 0xf4) n = t(1, 0x80, 0x8f) && t(2) && t(3) ? 4 : 0
    if (!n) this.fail()
    this.i += n
  }

  number () {
    const start = this.i
    const digit = () => { const c = this.peek(); return c >= 0x30 && c <= 0x39 }
    let float = false
    if (this.peek() === 0x2d) ++this.i
    if (this.peek() === 0x30) {
      ++this.i
    } else if (digit()) {
      while (digit()) ++this.i
    } else {
      this.fail()
    }
    if (this.peek() === 0x2e) {
      float = true
      ++this.i
      if (!digit()) this.fail()
      while (digit()) ++this.i
    }
    if (this.peek() === 0x65 || this.peek() === 0x45) {
      float = true
      ++this.i
      if (this.peek() === 0x2b || this.peek() === 0x2d) ++this.i
      if (!digit()) this.fail()
      while (digit()) ++this.i
    }
    const text = this.b.toString('latin1', start, this.i)
    if (!float) {
      // An integer that does not fit 64 bits is read as a double there.
      const v = BigInt(text)
      if (text[0] === '-' ? v >= I64_MIN : v <= U64_MAX) return new Num(text[0] === '-' ? 'i' : 'u', v)
    }
    const d = Number(text)
    if (!Number.isFinite(d)) this.fail() // "number overflow": the whole text is refused
    return new Num('f', d)
  }
}

// The value, and `end`: the offset just past it (only blanks follow). Throws SyntaxError for
// text the C++ reader refuses.
export function parse (bytes) {
  const r = new Reader(bytes)
  if (bytes.includes(0) || (bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf)) r.fail()
  const value = r.value()
  const end = r.i
  r.space()
  if (r.peek() !== -1) r.fail()
  return { value, end }
}
