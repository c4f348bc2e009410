// Who may write and read what, as the mosquitto set-up's pattern ACL says, plus the
// private rooms: a room's events, its state and its voice frames reach only its seated
// players. Topics: engine/rooms/Protocol.h (<app>/<version>/<region>/...).
//
// As the mosquitto set-up's rule does (tools/roomkeeper/plugin/RoomAccess.cpp), a node holds
// each user's events to a rate and relays a seated player's event itself, with no pass
// through the keeper: one that reads as an event of the sender's own seat to a seated
// receiver becomes the relayed event, with its sender's user. Any other, a destroy (the
// keeper keeps the room's cache of made objects) and one that names a user of its own, goes
// to the keeper as it came.
import { isUtf8 } from 'node:buffer'

// The protocol's limits and event codes (engine/rooms/Protocol.h).
const MAX_MESSAGE_BYTES = 64 * 1024
const MAX_JSON_DEPTH = 16
const RPC_EVENT = 200
const INSTANTIATE_EVENT = 202
const DESTROY_EVENT = 204
const FLOAT_MAX = 3.4028234663852886e38

// The C++ reader's rules, as far as JSON.parse shows them: it cannot tell 1.0 from 1, so
// a node takes an integral number for an integer where the keeper would not. Receivers read
// every event by the C++ rules again, so such an event is dropped there rather than refused.
function int32 (v) {
  return Number.isInteger(v) && v >= -2147483648 && v <= 2147483647
}
function byte (v) {
  return Number.isInteger(v) && v >= 0 && v <= 255
}
function isObject (v) {
  return v !== null && typeof v === 'object' && !Array.isArray(v)
}
function numbers (v, count) {
  return Array.isArray(v) && v.length === count && v.every((x) => typeof x === 'number' && Math.abs(x) <= FLOAT_MAX)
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

// An event as ReadEvent reads it, or null.
export function readEvent (payload) {
  if (payload.length > MAX_MESSAGE_BYTES || !isUtf8(payload) || nestedDeeperThan(payload, MAX_JSON_DEPTH)) return null
  let e
  try {
    e = JSON.parse(payload.toString('utf8'))
  } catch {
    return null
  }
  if (!isObject(e) || !byte(e.c) || !int32(e.a)) return null
  if ('g' in e && !byte(e.g)) return null
  if ('n' in e && !(Number.isInteger(e.n) && e.n >= 0)) return null
  const d = 'd' in e ? e.d : null
  switch (e.c) {
    case RPC_EVENT:
      if (!isObject(d) || !int32(d.v) || typeof d.m !== 'string' || !Array.isArray(d.args)) return null
      break
    case INSTANTIATE_EVENT:
      if (!isObject(d) || typeof d.t !== 'string' || !int32(d.v) || !byte(d.g) || !numbers(d.p, 3) || !numbers(d.r, 4)) return null
      break
    case DESTROY_EVENT:
      if (!isObject(d) || !int32(d.v)) return null
      break
    default:
      if (d !== null && !isObject(d)) return null
  }
  return e
}

// Tokens per user: `burst` at most, refilled at `perSecond`.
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
}

export class Access {
  static KEEPER = 'keeper'

  constructor ({ eventsPerSecond = 40, eventBurst = 80 } = {}) {
    this.seats = new Map() // room topic level under a root -> Map of user -> actor number
    this.loading = true
    this.events = new Rate(eventsPerSecond, eventBurst)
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
    let users = null
    if (payload && payload.length > 0) {
      try {
        const state = JSON.parse(payload.toString('utf8'))
        if (state && Array.isArray(state.players)) {
          users = new Map(state.players.filter((p) => p && typeof p.user === 'string')
            .map((p) => [p.user, int32(p.actor) ? p.actor : 0]))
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
    if (payload === this.lastPayload) return
    this.lastPayload = payload
    this.roomState(topic, payload)
  }

  seated (user, levels, room) {
    const users = this.seats.get(Access.key(levels, room))
    return users !== undefined && users.has(user)
  }

  // pattern write +/+/+/p/%u/#; a voice frame only from a seated player.
  mayWrite (user, topic, will = false) {
    if (user === Access.KEEPER) return true
    const levels = topic.split('/')
    if (levels.length < 5 || levels[3] !== 'p' || levels[4] !== user) return false
    if (!will && levels[5] === 'voice') return levels.length === 7 && this.seated(user, levels, levels[6])
    return true
  }

  // A player's publish that may be written: false when its sender is over its event rate (the
  // publish is dropped). A seated player's event that passes what the keeper checks is turned
  // into its relay here (see the top).
  admit (user, packet) {
    if (user === Access.KEEPER) return true
    const levels = packet.topic.split('/')
    if (levels[5] !== 'ev') return true
    if (!this.events.take(user)) return false
    if (levels.length === 8 && !packet.retain) this.relay(user, levels, packet)
    return true
  }

  // A relayed event's topic: <root>/k/ev/<room>/<to>.
  static relayed (topic) {
    const levels = topic.split('/')
    return levels.length === 7 && levels[3] === 'k' && levels[4] === 'ev'
  }

  relay (user, levels, packet) {
    const room = this.seats.get(Access.key(levels, levels[6]))
    const actor = room && room.get(user)
    if (actor === undefined) return
    const to = levels[7]
    if (to !== 'all' && ![...room.values()].some((a) => String(a) === to)) return
    const payload = Buffer.isBuffer(packet.payload) ? packet.payload : Buffer.from(packet.payload)
    const e = readEvent(payload)
    if (!e || e.a !== actor || e.c === DESTROY_EVENT || 'u' in e) return
    // The text, read as one object, ends in its closing brace: the user goes in before it,
    // sparing a rewrite of the whole event.
    let close = payload.length - 1
    while (close >= 0 && (payload[close] === 0x20 || payload[close] === 0x09 || payload[close] === 0x0d || payload[close] === 0x0a)) --close
    if (close < 0 || payload[close] !== 0x7d) return
    packet.payload = Buffer.concat([payload.subarray(0, close), Buffer.from(`,"u":${JSON.stringify(user)}}`)])
    packet.topic = `${levels[0]}/${levels[1]}/${levels[2]}/k/ev/${levels[6]}/${to}`
  }

  mayRead (user, topic) {
    if (user === Access.KEEPER) return true
    const levels = topic.split('/')
    if (levels.length < 5) return false
    const [, , , side, what] = levels
    if (side === 'k') {
      if (levels.length === 5) return what === 'status' || what === 'lobby'
      if (what === 'to') return levels.length === 6 && levels[5] === user
      if (what === 'room' || what === 'ev') return this.seated(user, levels, levels[5])
      return false
    }
    if (side === 'p') return levels.length >= 7 && levels[5] === 'voice' && this.seated(user, levels, levels[6])
    return false
  }
}
