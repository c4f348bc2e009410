// Who may write and read what, as the mosquitto set-up's pattern ACL says, plus the
// private rooms: a room's events, its state and its voice frames reach only its seated
// players. Topics: engine/rooms/Protocol.h (<app>/<version>/<region>/...).
//
// As the mosquitto set-up's rule does (tools/roomkeeper/plugin/RoomAccess.cpp), a node holds
// each user's events, voice frames and retained messages to rates, voice frames to a size,
// and relays a seated player's event itself, with no pass through the keeper: one that
// reads as an event of the sender's own seat to a seated receiver becomes the relayed event,
// with its sender's user. Any other, and a destroy (the keeper keeps the room's cache of
// made objects), goes to the keeper as it came, to be relayed or refused there. Events are
// read as the C++ side reads them (json.mjs); tools/roomkeeper/event-cases.json holds the
// cases both brokers are tested with.
import { parse, Num } from './json.mjs'

// The protocol's limits and event codes (engine/rooms/Protocol.h).
const MAX_MESSAGE_BYTES = 64 * 1024
const MAX_JSON_DEPTH = 16
const RPC_EVENT = 200
const INSTANTIATE_EVENT = 202
const DESTROY_EVENT = 204
const FLOAT_MAX = 3.4028234663852886e38

// The C++ reader's rules (IntField, ByteField, FloatFromJson), on numbers typed as there.
function int32 (v) {
  if (!(v instanceof Num) || !v.isInteger()) return null
  return v.value >= -2147483648n && v.value <= 2147483647n ? Number(v.value) : null
}
function byte (v) {
  const n = int32(v)
  return n !== null && n >= 0 && n <= 255 ? n : null
}
function isObject (v) {
  return v instanceof Map
}
function numbers (v, count) {
  return Array.isArray(v) && v.length === count && v.every((x) => x instanceof Num && Math.abs(x.toNumber()) <= FLOAT_MAX)
}

// As engine::limits::JsonNestedDeeperThan: the bytes that open and close arrays and objects
// outside strings (all ASCII, so the UTF-8 bytes can be counted as the C++ counts chars).
function nestedDeeperThan (bytes, limit) {
  let depth = 0
  let inString = false
  let escaped = false
  for (let i = 0; i < bytes.length; ++i) {
    const c = bytes[i]
    if (inString) {
      if (escaped) escaped = false
      else if (c === 0x5c) escaped = true
      else if (c === 0x22) inString = false
    } else if (c === 0x22) {
      inString = true
    } else if (c === 0x5b || c === 0x7b) {
      if (++depth > limit) return true
    } else if (c === 0x5d || c === 0x7d) {
      --depth
    }
  }
  return false
}

// An event as ParseMessage and ReadEvent read it: { code, actor, fields (a Map), end (just
// past the object's closing brace) }, or null.
export function readEvent (payload) {
  if (payload.length > MAX_MESSAGE_BYTES || nestedDeeperThan(payload, MAX_JSON_DEPTH)) return null
  let parsed
  try {
    parsed = parse(payload)
  } catch {
    return null
  }
  const e = parsed.value
  if (!isObject(e)) return null
  const code = byte(e.get('c'))
  const actor = int32(e.get('a'))
  if (code === null || actor === null) return null
  if (e.has('g') && byte(e.get('g')) === null) return null
  if (e.has('n') && !(e.get('n') instanceof Num && e.get('n').kind === 'u')) return null
  const d = e.has('d') ? e.get('d') : null
  const has = (key, test) => isObject(d) && d.has(key) && test(d.get(key))
  const int = (x) => int32(x) !== null
  const text = (x) => typeof x === 'string'
  switch (code) {
    case RPC_EVENT:
      if (!has('v', int) || !has('m', text) || !has('args', Array.isArray)) return null
      break
    case INSTANTIATE_EVENT:
      if (!has('t', text) || !has('v', int) || !has('g', (x) => byte(x) !== null) || !has('p', (x) => numbers(x, 3)) ||
          !has('r', (x) => numbers(x, 4))) return null
      break
    case DESTROY_EVENT:
      if (!has('v', int)) return null
      break
    default:
      if (d !== null && !isObject(d)) return null
  }
  return { code, actor, fields: e, end: parsed.end }
}

// As protocol::ReadPlayerEvent: 'relay' (the broker relays it), 'keeper' (a destroy, the
// keeper's to relay) or 'drop' (malformed, another seat's, or naming a user of its own: the
// keeper refuses it), with the event read.
export function readPlayerEvent (payload, seat) {
  const e = readEvent(payload)
  if (!e || e.actor !== seat || e.fields.has('u')) return { reading: 'drop', event: e }
  return { reading: e.code === DESTROY_EVENT ? 'keeper' : 'relay', event: e }
}

// Tokens per user: `burst` at most, refilled at `perSecond`. A bucket that has filled up
// again is the same as none: `sweep` frees those.
export class Rate {
  constructor (perSecond, burst) {
    this.perSecond = perSecond
    this.burst = burst
    this.buckets = new Map()
  }

  take (user, now = performance.now()) {
    let b = this.buckets.get(user)
    if (!b) {
      b = { tokens: this.burst, last: now }
      this.buckets.set(user, b)
    } else {
      b.tokens = Math.min(this.burst, b.tokens + (now - b.last) / 1000 * this.perSecond)
      b.last = now
    }
    if (b.tokens < 1) return false
    b.tokens -= 1
    return true
  }

  sweep (now = performance.now()) {
    for (const [user, b] of this.buckets) {
      if (b.tokens + (now - b.last) / 1000 * this.perSecond >= this.burst) this.buckets.delete(user)
    }
  }
}

export class Access {
  static KEEPER = 'keeper'

  constructor ({
    eventsPerSecond = 40, eventBurst = 80,
    voiceFrameBytes = 4096, voicePerSecond = 60, voiceBurst = 120,
    retainedPerSecond = 2, retainedBurst = 10
  } = {}) {
    this.seats = new Map() // room topic level under a root -> Map of user -> actor number
    this.loading = true
    this.events = new Rate(eventsPerSecond, eventBurst)
    this.voice = new Rate(voicePerSecond, voiceBurst)
    this.voiceFrameBytes = voiceFrameBytes
    this.retained = new Rate(retainedPerSecond, retainedBurst)
    this.lastPayload = null
    this.before = null // the seats the last room state read replaced
    // A room state's payload -> the seats it replaced ({ key, users }): its delivery still reaches the
    // players it unseats, whatever other messages go out between its deliveries.
    this.unseated = new WeakMap()
  }

  // A name the ACL's %u can stand for: one plain topic level.
  static validUser (user) {
    return user.length > 0 && !/[/+#\0]/.test(user)
  }

  static key (levels, room) {
    return levels.slice(0, 3).join('/') + '\0' + room
  }

  // A keeper's publish on <root>/k/room/<room>: its players hold the seats. `ifUnknown`
  // keeps a newer state already read (the retained one read at start may be older).
  roomState (topic, payload, ifUnknown = false) {
    const levels = topic.split('/')
    if (levels.length !== 6 || levels[3] !== 'k' || levels[4] !== 'room' || levels[0].startsWith('$')) return
    const key = Access.key(levels, levels[5])
    if (ifUnknown && this.seats.has(key)) return
    this.before = this.seats.get(key) || null
    this.beforeKey = key
    let users = null
    if (payload && payload.length > 0) {
      try {
        const state = JSON.parse(payload.toString('utf8'))
        if (state && Array.isArray(state.players)) {
          users = new Map(state.players.filter((p) => p && typeof p.user === 'string')
            .map((p) => [p.user, Number.isInteger(p.actor) && Math.abs(p.actor) <= 2147483647 ? p.actor : 0]))
        }
      } catch {
        users = null
      }
    }
    if (users && users.size > 0) this.seats.set(key, users)
    else if (this.loading) this.seats.set(key, new Map()) // gone, newer than a retained one still to read
    else this.seats.delete(key)
  }

  // The retained states are read: rooms gone meanwhile need no mark any more.
  loaded () {
    this.loading = false
    for (const [key, users] of this.seats) if (users.size === 0) this.seats.delete(key)
  }

  // The same payload reaches every recipient: read once.
  roomStateOnce (topic, payload) {
    if (payload === this.lastPayload || this.unseated.has(payload)) return
    this.lastPayload = payload
    this.beforeKey = null
    this.roomState(topic, payload)
    // Also a state that unseated nobody: a late delivery of it is not read again over a
    // newer one.
    if (this.beforeKey !== null && payload !== null && typeof payload === 'object') {
      this.unseated.set(payload, { key: this.beforeKey, users: this.before })
    }
  }

  // Buckets of users idle long enough to have all their tokens again.
  sweep (now = performance.now()) {
    for (const rate of [this.events, this.voice, this.retained]) rate.sweep(now)
  }

  seat (user, levels, room) {
    const users = this.seats.get(Access.key(levels, room))
    return users === undefined ? undefined : users.get(user)
  }

  seated (user, levels, room) {
    return this.seat(user, levels, room) !== undefined
  }

  // pattern write +/+/+/p/%u/#; a voice frame only from a seated player (a will too, checked
  // at connect).
  mayWrite (user, topic) {
    if (user === Access.KEEPER) return true
    const levels = topic.split('/')
    if (levels.length < 5 || levels[3] !== 'p' || levels[4] !== user) return false
    if (levels[5] === 'voice') return levels.length === 7 && this.seated(user, levels, levels[6])
    return true
  }

  // A player's publish that may be written: false when it is over its sender's rates or a
  // voice frame over its size (the publish is dropped). A seated player's event that passes
  // what the keeper checks is turned into its relay here (see the top).
  admit (user, packet) {
    if (user === Access.KEEPER) return true
    if (packet.retain && !this.retained.take(user)) return false
    const levels = packet.topic.split('/')
    if (levels[5] === 'voice') return packet.payload.length <= this.voiceFrameBytes && this.voice.take(user)
    if (levels[5] !== 'ev') return true
    if (!this.events.take(user)) return false
    if (levels.length === 8 && !packet.retain) this.relay(user, levels, packet)
    return true
  }

  relay (user, levels, packet) {
    const room = this.seats.get(Access.key(levels, levels[6]))
    const actor = room && room.get(user)
    if (actor === undefined) return
    const to = levels[7]
    if (to !== 'all' && ![...room.values()].some((a) => String(a) === to)) return
    const payload = Buffer.isBuffer(packet.payload) ? packet.payload : Buffer.from(packet.payload)
    const { reading, event: e } = readPlayerEvent(payload, actor)
    if (reading !== 'relay') return
    // The user goes in before the object's closing brace, after the sender's own bytes:
    // never a rewrite, and never larger than the sender's event and its user.
    packet.payload = Buffer.concat([payload.subarray(0, e.end - 1), Buffer.from(`,"u":${JSON.stringify(user)}}`)])
    packet.topic = `${levels[0]}/${levels[1]}/${levels[2]}/k/ev/${levels[6]}/${to}`
  }

  // What reading `topic` takes, worked out once per message and then checked for each of
  // its receivers (readerOf): { kind, user, key, to }.
  static readRule (topic) {
    const levels = topic.split('/')
    const none = { kind: 'none' }
    if (levels.length < 5) return none
    const [, , , side, what] = levels
    if (side === 'k') {
      if (levels.length === 5) return what === 'status' || what === 'lobby' ? { kind: 'all' } : none
      if (what === 'to') return levels.length === 6 || levels.length === 7 ? { kind: 'user', user: levels[5] } : none
      if (what === 'room') return levels.length === 6 ? { kind: 'room', key: Access.key(levels, levels[5]) } : none
      if (what === 'ev') return levels.length === 7 ? { kind: 'event', key: Access.key(levels, levels[5]), to: levels[6] } : none
      return none
    }
    if (side === 'p' && levels.length === 7 && levels[5] === 'voice') return { kind: 'seated', key: Access.key(levels, levels[6]) }
    return none
  }

  // `payload`: the message's, for a room state; a state read also reaches the players it
  // unseats (a dropped player, the members of a room that is gone).
  mayRead (user, topic, payload, rule = Access.readRule(topic)) {
    if (user === Access.KEEPER) return true
    switch (rule.kind) {
      case 'all': return true
      case 'user': return rule.user === user
      case 'seated': {
        const users = this.seats.get(rule.key)
        return users !== undefined && users.has(user)
      }
      case 'room': {
        const users = this.seats.get(rule.key)
        if (users !== undefined && users.has(user)) return true
        const before = payload !== null && typeof payload === 'object' ? this.unseated.get(payload) : undefined
        return before !== undefined && before.key === rule.key && before.users !== null && before.users.has(user)
      }
      case 'event': {
        // Events to one actor reach only that actor.
        const users = this.seats.get(rule.key)
        const actor = users === undefined ? undefined : users.get(user)
        return actor !== undefined && (rule.to === 'all' || rule.to === String(actor))
      }
      default: return false
    }
  }
}
