// Shared subscriptions, "$share/<group>/<filter>", across the cluster's nodes: each message
// goes to one member of the group, one on the node it was published on when that node has
// one (no Redis hop between the publisher and the member), else one on a node that has.
// Nodes tell each other which groups they have members of with every beat.
export class Shares {
  constructor (nodeId, beatMs) {
    this.id = nodeId
    this.beatMs = beatMs
    this.local = new Map() // group key -> clients on this node, in the order they came
    this.remote = new Map() // node id -> { keys: Set of group keys, until: ms }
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

  static key (group, filter) {
    return group + '\0' + filter
  }

  // MQTT filter matching; a filter opening with a wildcard matches no "$" topic.
  static matches (filter, topic) {
    if ((filter[0] === '+' || filter[0] === '#') && topic[0] === '$') return false
    const f = filter.split('/')
    const t = topic.split('/')
    for (let i = 0; i < f.length; ++i) {
      if (f[i] === '#') return true
      if (i >= t.length) return false
      if (f[i] !== '+' && f[i] !== t[i]) return false
    }
    return f.length === t.length
  }

  add (client, group, filter) {
    const key = Shares.key(group, filter)
    if (!client._shares) client._shares = new Map()
    if (client._shares.get(filter) === key) return false
    client._shares.set(filter, key)
    const members = this.local.get(key) || []
    members.push(client)
    this.local.set(key, members)
    return true
  }

  // Unsubscribed: the client keeps the plain subscription aedes made, but is never chosen.
  remove (client, group, filter) {
    if (!client._shares || client._shares.get(filter) !== Shares.key(group, filter)) return false
    client._shares.set(filter, null)
    return this.drop(client, Shares.key(group, filter))
  }

  removeClient (client) {
    if (!client._shares) return false
    let changed = false
    for (const key of client._shares.values()) if (key && this.drop(client, key)) changed = true
    client._shares = null
    return changed
  }

  drop (client, key) {
    const members = (this.local.get(key) || []).filter((c) => c !== client)
    if (members.length > 0) this.local.set(key, members)
    else this.local.delete(key)
    return true
  }

  // What this node says at each beat and after each change.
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
    this.remote.set(nodeId, { keys: new Set(keys.filter((k) => typeof k === 'string')), until: Date.now() + 3.5 * this.beatMs })
  }

  hasMember (nodeId, key, now) {
    const r = this.remote.get(nodeId)
    return r !== undefined && r.until > now && r.keys.has(key)
  }

  // Whether `client` is the one member of its groups matching the packet that gets it.
  // Clients in no group get everything they subscribed to.
  mayDeliver (client, packet) {
    if (!client._shares) return true
    for (const [filter, key] of client._shares) {
      if (!Shares.matches(filter, packet.topic)) continue
      if (!key || !this.chosen(client, key, packet)) return false
    }
    return true
  }

  chosen (client, key, packet) {
    const here = this.local.get(key)
    if (!here) return false
    const n = packet.brokerCounter || 0
    const origin = packet.brokerId
    if (origin && origin !== this.id) {
      const now = Date.now()
      if (this.hasMember(origin, key, now)) return false
      // Every node without the publisher's membership makes the same choice.
      const nodes = [this.id]
      for (const id of this.remote.keys()) if (this.hasMember(id, key, now)) nodes.push(id)
      nodes.sort()
      if (nodes[n % nodes.length] !== this.id) return false
    }
    return here[n % here.length] === client
  }
}
