// Shared subscriptions, "$share/<group>/<filter>", across the cluster's nodes: each message
// goes to one member of the group, one on the node it was published on when that node has
// one, else one on a node that has. The publishing node decides and hands the message over
// itself, so a shared filter is never subscribed in Redis: no other node reads a message
// only to drop it. Nodes tell each other which groups they have members of at every beat.
export class Shares {
  constructor (nodeId, beatMs) {
    this.id = nodeId
    this.beatMs = beatMs
    this.local = new Map() // group key -> delivery functions of this node's members
    this.remote = new Map() // node id -> { keys: Set of group keys, until: ms }
    this.filters = new Map() // group key -> its filter's levels
  }

  // "$share/<group>/<filter>" -> { group, filter }, or null for anything else or a bad one.
  static parse (topic) {
    if (!topic.startsWith('$share/')) return null
    const rest = topic.slice(7)
    const slash = rest.indexOf('/')
    if (slash <= 0) return null
    const group = rest.slice(0, slash)
    const filter = rest.slice(slash + 1)
    if (/[+#]/.test(group) || filter.length === 0) return null
    return { group, filter }
  }

  // A subscription's own topic names its group: "$share/<group>/<filter>".
  levels (key) {
    let f = this.filters.get(key)
    if (!f) {
      const shared = Shares.parse(key)
      f = shared ? shared.filter.split('/') : null
      this.filters.set(key, f)
    }
    return f
  }

  // MQTT filter matching; a filter opening with a wildcard matches no "$" topic. `t`: the
  // topic's levels, when split already.
  matches (key, topic, t = topic.split('/')) {
    const f = this.levels(key)
    if (!f) return false
    if ((f[0] === '+' || f[0] === '#') && topic[0] === '$') return false
    for (let i = 0; i < f.length; ++i) {
      if (f[i] === '#') return true
      if (i >= t.length) return false
      if (f[i] !== '+' && f[i] !== t[i]) return false
    }
    return f.length === t.length
  }

  // True when the node's groups changed.
  add (key, deliver) {
    const members = this.local.get(key) || []
    members.push(deliver)
    this.local.set(key, members)
    return members.length === 1
  }

  remove (key, deliver) {
    const members = (this.local.get(key) || []).filter((d) => d !== deliver)
    if (members.length > 0) {
      this.local.set(key, members)
      return false
    }
    return this.local.delete(key)
  }

  announcement () {
    return JSON.stringify([...this.local.keys()])
  }

  heard (nodeId, payload) {
    if (nodeId === this.id) return
    let keys
    try {
      keys = JSON.parse(payload.toString('utf8'))
    } catch {
      return
    }
    if (!Array.isArray(keys)) return
    keys = keys.filter((k) => typeof k === 'string' && Shares.parse(k))
    this.remote.set(nodeId, { keys: new Set(keys), until: Date.now() + 3.5 * this.beatMs })
  }

  // At the publishing node: each group the message matches gets it once, from a member here
  // or, through `handOver(node, key)`, on the node chosen among those with members.
  dispatch (packet, handOver) {
    if (this.local.size === 0 && this.remote.size === 0) return
    const n = packet.brokerCounter || 0
    const now = Date.now()
    const done = new Set()
    const t = packet.topic.split('/')
    for (const [key, members] of this.local) {
      if (!this.matches(key, packet.topic, t)) continue
      done.add(key)
      members[n % members.length](packet, noop)
    }
    let elsewhere = null
    for (const [id, r] of this.remote) {
      if (r.until <= now) {
        this.remote.delete(id)
        continue
      }
      for (const key of r.keys) {
        if (done.has(key) || !this.matches(key, packet.topic, t)) continue
        if (!elsewhere) elsewhere = new Map()
        const nodes = elsewhere.get(key) || []
        nodes.push(id)
        elsewhere.set(key, nodes)
      }
    }
    if (!elsewhere) return
    for (const [key, nodes] of elsewhere) {
      nodes.sort()
      handOver(nodes[n % nodes.length], key)
    }
  }

  // A message another node handed over for one of this node's groups.
  deliverHere (key, packet) {
    const members = this.local.get(key)
    if (members) members[(packet.brokerCounter || 0) % members.length](packet, noop)
  }
}

function noop () {}
