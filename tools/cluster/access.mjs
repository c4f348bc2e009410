// Who may write and read what, as the mosquitto set-up's pattern ACL says, plus the
// private rooms: a room's events, its state and its voice frames reach only its seated
// players. Topics: engine/rooms/Protocol.h (<app>/<version>/<region>/...).
export class Access {
  static KEEPER = 'keeper'

  constructor () {
    this.seats = new Map() // room topic level under a root -> Set of users
    this.loading = true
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
          users = new Set(state.players.filter((p) => p && typeof p.user === 'string').map((p) => p.user))
        }
      } catch {
        users = null
      }
    }
    if (users && users.size > 0) this.seats.set(key, users)
    else if (this.loading) this.seats.set(key, new Set()) // gone, newer than a retained one still to read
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
