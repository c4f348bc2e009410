// One MQTT node of the room service's cluster: an aedes broker whose retained messages,
// wills and message flow are shared with the other nodes through Redis.
//
// node --port PORT --redis-port PORT [--redis-host HOST] [--redis-password-file FILE]
//      --passwd FILE [--host 127.0.0.1] [--id NAME] [--heartbeat MS]
//      [--events-per-second 40] [--event-burst 80]
//      [--voice-frame-bytes 4096] [--voice-per-second 60] [--voice-burst 120]
//      [--retained-per-user 16] [--retained-per-second 2] [--retained-burst 10]
// (NAME: unique to this run, not reused by a restarted node.)
//
// It enforces what the mosquitto set-up (tools/roomkeeper/broker-setup) does: the users
// and PBKDF2-SHA512 hashes of its password file, no anonymous access, users write only
// under <root>/p/<user>/, each user's events, voice frames and retained messages within a
// rate (per node: the rest are dropped), voice frames within a size, at most a number of
// retained messages per user and one status per connection, 1 MiB packets at most. A room's topics are read only by its seated players
// (taken from the keeper's room states), the keeper reads everything. A seated player's
// event is relayed here, as the mosquitto rule relays it (access.mjs).
import fs from 'node:fs'
import net from 'node:net'
import { Aedes } from 'aedes'
import persistenceRedis from 'aedes-persistence-redis'
import mqemitterRedis from 'mqemitter-redis'
import Redis from 'ioredis'
import msgpack from 'msgpack-lite'
import { Readable } from 'node:stream'
import { encodeFrame, decodeFrame } from './frames.mjs'
import { loadPasswd, checkPassword } from './passwd.mjs'
import { Access } from './access.mjs'
import { Shares } from './shares.mjs'

const MAX_PACKET_BYTES = 1024 * 1024
const LIMITS = {
  'events-per-second': '40',
  'event-burst': '80',
  'voice-frame-bytes': '4096',
  'voice-per-second': '60',
  'voice-burst': '120',
  'retained-per-user': '16',
  'retained-per-second': '2',
  'retained-burst': '10'
}

function args (argv) {
  const out = { host: '127.0.0.1', 'redis-host': '127.0.0.1', heartbeat: '1000', ...LIMITS }
  for (let i = 0; i < argv.length; i += 2) {
    if (!argv[i].startsWith('--') || i + 1 >= argv.length) usage()
    out[argv[i].slice(2)] = argv[i + 1]
  }
  if (!out.port || !out['redis-port'] || !out.passwd) usage()
  for (const limit of Object.keys(LIMITS)) if (!(Number(out[limit]) > 0)) usage()
  return out
}

function usage () {
  console.error('usage: node.mjs --port PORT --redis-port PORT [--redis-host HOST] [--redis-password-file FILE] ' +
    '--passwd FILE [--host HOST] [--id NAME] [--heartbeat MS]' + Object.keys(LIMITS).map((k) => ` [--${k} N]`).join(''))
  process.exit(2)
}

// Closes a connection whose next packet announces more than the limit, before it is
// buffered: the MQTT fixed header carries the length up front. It reads the socket's chunks
// as aedes takes them.
class PacketLimit {
  constructor (limit) {
    this.limit = limit
    this.skip = 0 // bytes left of the current packet's body
    this.header = [] // the fixed header read so far
  }

  // An error text once the stream breaks the limit, else null.
  check (chunk) {
    let i = 0
    while (i < chunk.length) {
      if (this.skip > 0) {
        const n = Math.min(this.skip, chunk.length - i)
        this.skip -= n
        i += n
        continue
      }
      this.header.push(chunk[i++])
      if (this.header.length === 1) continue
      const b = this.header[this.header.length - 1]
      if (b & 0x80) {
        if (this.header.length > 4) return 'malformed packet length'
        continue
      }
      let length = 0
      for (let k = this.header.length - 1; k >= 1; --k) length = length * 128 + (this.header[k] & 0x7f)
      if (length + this.header.length > this.limit) return 'packet over the size limit'
      this.skip = length
      this.header = []
    }
    return null
  }
}

// A message goes to this node's own subscribers at once and to the other nodes through
// Redis, instead of to everyone through Redis: a subscriber on the publisher's node is a
// Redis round trip nearer. The copy Redis hands back is dropped by the emitter's cache of
// message ids, as it drops any message seen twice.
function noop () {}

function localFirst (mq, nodeId, link) {
  let counter = 0
  mq.emit = function (msg, done) {
    if (this.closed) return done && done(new Error('mqemitter-redis is closed'))
    const id = `${nodeId}:${++counter}`
    this._cache.set(id, true)
    // Done once Redis has it, as before: a publisher's acknowledgement never waits for
    // this node's subscribers to be written to.
    const data = encodeFrame(id, msg)
    link.send(() => this.pubConn.publish(msg.topic, data)).then(() => done && done())
    this._emit(msg, noop)
  }
  // What the other nodes send, read in the same form (frames.mjs), in place of the
  // emitter's own reading: the ids already seen (this node's own among them) are dropped.
  mq.subConn.removeAllListeners('messageBuffer')
  mq.subConn.removeAllListeners('pmessageBuffer')
  const sentinel = '__sentinel__:hello'
  const handler = (topic, payload) => {
    if (topic.length === sentinel.length && topic.toString('utf8') === sentinel) return
    const packet = decodeFrame(payload)
    if (packet === null) return
    if (!mq._cache.get(packet.id)) mq._emit(packet.msg)
    mq._cache.set(packet.id, true)
  }
  mq.subConn.on('messageBuffer', (topic, message) => handler(topic, message))
  mq.subConn.on('pmessageBuffer', (_pattern, topic, message) => handler(topic, message))
  return mq
}

// The node's state of its Redis link. While Redis is away, and for a while after it is back,
// messages for the other nodes wait here in order (those the link lost on its way down go
// again, first): Redis passes a message only to those subscribed at that moment, and the
// other nodes take up to a retry to subscribe again. For the same reason the messages of the
// last second before the loss go again too: Redis took them, but another node's link may
// have gone first. The emitter's cache of message ids drops those that come twice. Wills of
// other nodes' clients wait too: their beats could not reach this node meanwhile.
class RedisLink {
  constructor (settleMs) {
    this.settleMs = settleMs
    this.up = true
    this.settledAt = 0
    this.held = [] // { seq, fn, resolve }
    this.recent = [] // the jobs sent in the last `recentMs`, with when: { job, at }, from `recentFrom` on
    this.recentFrom = 0
    this.recentMs = 1000
    this.seq = 0
    this.timer = null
    this.conns = []
  }

  // Every connection of the node reports here.
  watch (name, conn) {
    conn.on('error', (err) => { if (this.up) console.error(`node: redis (${name}): ${err.message}`) })
    conn.on('close', () => this.lost())
    conn.on('ready', () => this.back())
    this.conns.push(conn)
  }

  lost () {
    if (!this.up) return
    this.up = false
    clearTimeout(this.timer)
    const since = performance.now() - this.recentMs
    for (let i = this.recentFrom; i < this.recent.length; ++i) {
      const r = this.recent[i]
      if (r.at >= since) this.held.push({ ...r.job, resolve: noop })
    }
    this.recent = []
    this.recentFrom = 0
    console.error('node: lost Redis; holding messages for the other nodes until it is back')
  }

  back () {
    if (this.up || !this.conns.every((c) => c.status === 'ready')) return
    this.up = true
    this.settledAt = performance.now() + this.settleMs
    this.timer = setTimeout(() => this.flush(), this.settleMs)
  }

  settled () {
    return this.up && this.held.length === 0 && performance.now() >= this.settledAt
  }

  // `fn` sends and returns its promise; this one is resolved once a send succeeded.
  send (fn) {
    return new Promise((resolve) => {
      const job = { seq: ++this.seq, fn, resolve }
      if (this.settled()) this.run(job)
      else this.held.push(job)
    })
  }

  run (job) {
    const now = performance.now()
    // A second of a busy node's messages is thousands: the old ones are dropped a batch at a
    // time, not shifted out one by one.
    this.recent.push({ job, at: now })
    while (this.recent[this.recentFrom].at < now - this.recentMs) ++this.recentFrom
    if (this.recentFrom >= 4096 && this.recentFrom * 2 >= this.recent.length) {
      this.recent = this.recent.slice(this.recentFrom)
      this.recentFrom = 0
    }
    job.fn().then(job.resolve, () => {
      this.lost()
      this.held.push(job)
      // Refused with the link still there (not a loss): tried again after the same wait.
      this.back()
    })
  }

  flush () {
    if (!this.up) return
    const held = this.held.sort((x, y) => x.seq - y.seq)
    this.held = []
    console.error(`node: Redis is back; sending ${held.length} held messages`)
    for (const job of held) this.run(job)
  }

  // The beats of the other nodes are known again some beats after the link is back.
  willsKnown (beatMs) {
    return this.up && performance.now() >= this.settledAt + 3.5 * beatMs
  }
}

async function main () {
  const opt = args(process.argv.slice(2))
  // Through a restart of Redis: commands wait for it (never failed after some retries), and
  // the link is tried again every 200 ms.
  const redis = {
    host: opt['redis-host'],
    port: Number(opt['redis-port']),
    family: 4,
    maxRetriesPerRequest: null,
    retryStrategy: () => 200
  }
  if (opt['redis-password-file']) redis.password = fs.readFileSync(opt['redis-password-file'], 'utf8').trim()

  let users = loadPasswd(fs.readFileSync(opt.passwd, 'utf8'))
  // As mosquitto does, SIGHUP reads the password file again.
  process.on('SIGHUP', () => {
    try {
      users = loadPasswd(fs.readFileSync(opt.passwd, 'utf8'))
    } catch (e) {
      console.error('node: cannot read the password file again:', e.message)
    }
  })

  const access = new Access({
    eventsPerSecond: Number(opt['events-per-second']),
    eventBurst: Number(opt['event-burst']),
    voiceFrameBytes: Number(opt['voice-frame-bytes']),
    voicePerSecond: Number(opt['voice-per-second']),
    voiceBurst: Number(opt['voice-burst']),
    retainedPerSecond: Number(opt['retained-per-second']),
    retainedBurst: Number(opt['retained-burst'])
  })
  setInterval(() => access.sweep(), 10000).unref()
  const retainedPerUser = Number(opt['retained-per-user'])
  const link = new RedisLink(1000)
  // The emitter's messages wait in the link above, not in the Redis client: a message the
  // client would send again by itself could go before the other nodes listen again.
  const conns = {
    subConn: new Redis({ ...redis }),
    pubConn: new Redis({ ...redis, enableOfflineQueue: false, autoResendUnfulfilledCommands: false }),
    conn: new Redis({ ...redis })
  }
  for (const [name, conn] of Object.entries(conns)) link.watch(name, conn)
  // Its cache of message ids, which drops those sent again, holds some seconds of messages.
  const mq = localFirst(mqemitterRedis({ ...redis, subConn: conns.subConn, pubConn: conns.pubConn, maxLRUCache: 100000 }), opt.id || `node-${process.pid}`, link)
  // The emitter's own report of a lost link is the one above.
  mq.state.on('error', noop)
  const persistence = persistenceRedis({ ...redis, conn: conns.conn })
  // Each user's retained topics, counted in Redis for the whole cluster, whoever sets or
  // clears them (the keeper clears offline statuses).
  const retainedSet = (topic) => {
    const l = topic.split('/')
    return l.length >= 6 && l[3] === 'p' ? `rooms:retained:${l.slice(0, 3).join('/')}/${l[4]}` : null
  }
  const storeRetained = persistence.storeRetained.bind(persistence)
  persistence.storeRetained = async (packet) => {
    await storeRetained(packet)
    const key = retainedSet(packet.topic)
    if (!key) return
    if (packet.payload.length === 0) await conns.conn.srem(key, packet.topic)
    else await conns.conn.sadd(key, packet.topic)
  }
  const retainedRoom = async (packet) => {
    const key = retainedSet(packet.topic)
    if (!key || packet.payload.length === 0) return true
    const [[, member], [, count]] = await conns.conn.multi().sismember(key, packet.topic).scard(key).exec()
    return member === 1 || count < retainedPerUser
  }
  // A will is published by whichever node finds its client's node gone: it carries its
  // user, whose rights it is checked with then.
  // The round of wills (every 4 beats) reads only those of nodes gone: the persistence
  // fetched and decoded every client's will in Redis, of the live nodes too, to look at the
  // node its key names ("will:<node>:<client>" in its list "will", as aedes-persistence-redis
  // 11 writes them). Without this, every node read all of the cluster's wills each round.
  persistence.streamWill = (brokers) => Readable.from((async function * () {
    for (const key of await conns.conn.lrange('will', 0, 10000)) {
      if (brokers && brokers[key.split(':')[1]]) continue
      const value = await conns.conn.getBuffer(key)
      const will = value ? msgpack.decode(value) : undefined
      if (will) yield will
      else conns.conn.lrem('will', 0, key)
    }
  })())
  const putWill = persistence.putWill.bind(persistence)
  persistence.putWill = (client, packet) => putWill(client, { ...packet, username: client._username })
  const broker = await Aedes.createBroker({
    mq,
    persistence,
    id: opt.id,
    heartbeatInterval: Number(opt.heartbeat),
    drainTimeout: 30000,
    maxClientsIdLength: 256
  })

  // One client's publishes reach the emitter in the order they came: aedes runs a read's
  // packets side by side and a retained one waits for its store, so a room state could go
  // out behind the answer sent after it (and then be dropped as an older duplicate).
  //
  // A packet's number (which subscribers use to drop duplicates per node) is given again
  // as it goes out: aedes numbers a packet when a publish starts, but a retained or QoS 1
  // one waits for Redis before it goes out, so another client's later publish could go
  // out first with a higher number, and every subscriber of both would drop the first.
  //
  // A dead node's client's will, published here, still names the node it was given to: as
  // that node's, with this node's number, every subscriber that had seen a higher number of
  // the dead node dropped it (a keeper's will among them, so the keeper status stayed "0").
  // Whatever this node emits goes out as its own.
  const shares = new Shares(broker.id, Number(opt.heartbeat))
  const emit = broker.mq.emit.bind(broker.mq)
  broker.mq.emit = (packet, done) => {
    if (packet.brokerId) {
      packet.brokerId = broker.id
      packet.brokerCounter = ++broker.counter
    }
    const client = packet.clientId ? broker.clients[packet.clientId] : null
    if (client && client._emitted) client._emitted()
    if (packet.topic[0] !== '$') shares.dispatch(packet, handOver(packet))
    emit(packet, done)
  }
  const publish = broker.publish.bind(broker)
  // Publishes over their sender's rate: acknowledged and dropped, as mosquitto drops them.
  const dropped = new WeakSet()
  broker.publish = (packet, client, done) => {
    if (typeof client === 'function') [client, done] = [null, client]
    if (dropped.has(packet)) return done && done()
    if (!client) return publish(packet, done)
    // A player's retained message to a topic of its own that is new, once it holds the most
    // it may: dropped. Its will is never new: it takes the place of the status it set.
    const counted = packet.retain && client._username !== Access.KEEPER && packet !== client.will
    const previous = client._publishing || Promise.resolve()
    client._publishing = previous.then(async () => {
      if (counted && !(await retainedRoom(packet).catch(() => false))) {
        if (done) done()
        return
      }
      await new Promise((resolve) => {
        client._emitted = resolve
        publish(packet, client, (err) => {
          resolve()
          if (done) done(err)
        })
      })
    })
  }

  // The seat map follows every node's keeper publishes through the shared emitter.
  broker.mq.on('+/+/+/k/room/+', (packet, done) => {
    access.roomStateOnce(packet.topic, packet.payload)
    done()
  })
  for await (const packet of broker.persistence.createRetainedStream('+/+/+/k/room/+')) {
    access.roomState(packet.topic, packet.payload, true)
  }
  access.loaded()

  broker.preConnect = (client, packet, callback) => {
    // A will is checked with the rights of the user that connects, as mosquitto does, and
    // again when it is published.
    if (packet.will) {
      if (!access.mayWrite(packet.username || '', packet.will.topic)) return callback(null, false)
      if (packet.username !== Access.KEEPER && !mayWriteStatus(client, packet.will.topic)) return callback(null, false)
    }
    callback(null, true)
  }
  // A player's status, <root>/p/<user>/status/<conn>: a valid conn, and one per connection,
  // the one its will names or else the first it writes.
  const validConn = /^[A-Za-z0-9_-]{1,64}$/
  const mayWriteStatus = (client, topic) => {
    const l = topic.split('/')
    if (l.length < 6 || l[3] !== 'p' || l[5] !== 'status') return true
    if (l.length !== 7 || !validConn.test(l[6])) return false
    if (client._status === undefined) client._status = l[6]
    return client._status === l[6]
  }
  broker.authenticate = (client, username, password, callback) => {
    const ok = typeof username === 'string' && password && Access.validUser(username) &&
      checkPassword(users.get(username), password.toString('utf8'))
    if (!ok) {
      const err = new Error('not authorized')
      err.returnCode = 5
      return callback(err, false)
    }
    client._username = username
    callback(null, true)
  }
  broker.authorizePublish = (client, packet, callback) => {
    if (packet.topic.startsWith('$SYS')) return callback(new Error('$SYS is reserved'))
    if (!client || packet === client.will) {
      // A will: of a client here, or of a client of a node gone (then none is given). The
      // beats of the other nodes could not come while Redis was away: their clients' wills
      // wait until the nodes alive have been heard again.
      if (!client && !link.willsKnown(Number(opt.heartbeat))) return callback(new Error('wills wait for the other nodes'))
      const user = client ? client._username : packet.username
      if (typeof user !== 'string' || !access.mayWrite(user, packet.topic)) dropped.add(packet)
      return callback(null)
    }
    if (!access.mayWrite(client._username, packet.topic)) return callback(new Error('not authorized'))
    if (client._username !== Access.KEEPER && !mayWriteStatus(client, packet.topic)) {
      dropped.add(packet)
      return callback(null)
    }
    if (!access.admit(client._username, packet)) dropped.add(packet)
    callback(null)
  }
  // A round of wills that had to wait is tried again at the next one.
  broker.on('error', (err) => { if (err.message !== 'wills wait for the other nodes') console.error('node:', err.message) })
  // Shared subscriptions (the keeper's links take their node's events through one): a
  // shared filter lives on this node only, and the publishing node hands each message to
  // one member.
  const announce = () => broker.publish({ topic: `$SYS/${broker.id}/shares`, payload: Buffer.from(shares.announcement()) }, noop)
  setInterval(announce, Number(opt.heartbeat)).unref()
  broker.mq.on('$SYS/+/shares', (packet, done) => {
    shares.heard(packet.topic.split('/')[1], packet.payload)
    done()
  })
  const on = broker.mq.on.bind(broker.mq)
  broker.mq.on = (topic, deliver, done) => {
    if (!Shares.parse(topic)) return on(topic, deliver, done)
    if (shares.add(topic, deliver)) announce()
    if (done) setImmediate(done)
    return broker.mq
  }
  const removeListener = broker.mq.removeListener.bind(broker.mq)
  broker.mq.removeListener = (topic, deliver, done) => {
    if (!Shares.parse(topic)) return removeListener(topic, deliver, done)
    if (shares.remove(topic, deliver)) announce()
    if (done) setImmediate(done)
    return broker.mq
  }
  // A handed-over message is numbered here again, as if published here: it comes after what
  // this node already sent its members.
  function handOver (packet) {
    return (node, key) => broker.publish({
      topic: `$SYS/${node}/shared`,
      payload: Buffer.from(JSON.stringify({ key, topic: packet.topic, payload: packet.payload.toString('base64'), qos: packet.qos }))
    }, noop)
  }
  broker.mq.on(`$SYS/${broker.id}/shared`, (packet, done) => {
    try {
      const m = JSON.parse(packet.payload.toString('utf8'))
      if (typeof m.key === 'string' && typeof m.topic === 'string' && typeof m.payload === 'string') {
        shares.deliverHere(m.key, {
          cmd: 'publish',
          topic: m.topic,
          payload: Buffer.from(m.payload, 'base64'),
          qos: m.qos === 1 || m.qos === 2 ? m.qos : 0,
          retain: false,
          brokerId: broker.id,
          brokerCounter: ++broker.counter
        })
      }
    } catch {}
    done()
  })
  broker.authorizeSubscribe = (client, sub, callback) => {
    // Only the keeper shares: another member of its group would take the events it should get.
    if (sub.topic.startsWith('$share/')) return callback(null, Shares.parse(sub.topic) && client._username === Access.KEEPER ? sub : null)
    callback(null, sub.topic.startsWith('$SYS') && client._username !== Access.KEEPER ? null : sub)
  }
  broker.authorizeForward = (client, packet) => {
    // The topic's rule is read once for all of a message's receivers.
    if (packet._read === undefined || packet._readTopic !== packet.topic) {
      packet._read = Access.readRule(packet.topic)
      packet._readTopic = packet.topic
    }
    // A room state changes the seats before it is itself forwarded, whatever order the
    // emitter calls its subscribers in. Not a stored one sent on subscribing (no broker id):
    // a newer state may have come meanwhile.
    if (packet.brokerId && packet._read.kind === 'room') access.roomStateOnce(packet.topic, packet.payload)
    // An event this node relayed for its sender does not go back to it: a client has
    // its own events at once, and drops their relay.
    if (packet.clientId === client.id && packet._read.kind === 'event') return null
    return access.mayRead(client._username, packet.topic, packet.payload, packet._read) ? packet : null
  }

  // Room events are small and steady: Nagle's algorithm would hold each behind the last
  // one's acknowledgement (some 40 ms a hop).
  const server = net.createServer({ noDelay: true }, (socket) => {
    // aedes reads and writes the socket itself: it corks it for each packet's pieces, so
    // they go out in one write. It reads what has come on each 'readable', and each chunk
    // it reads is a 'data' event first, where the packet limit sees it before it is parsed.
    socket.on('error', () => socket.destroy())
    broker.handle(socket)
    const limit = new PacketLimit(MAX_PACKET_BYTES)
    socket.on('data', (chunk) => { if (limit.check(chunk) !== null) socket.destroy() })
  })
  server.listen(Number(opt.port), opt.host, () => {
    console.log(`node: ${broker.id} listening on ${opt.host}:${opt.port}`)
  })
  broker.on('clientError', (client, err) => {
    if (err.name !== 'AbortError') console.log(`node: client ${client && client.id} error: ${err.message}`)
  })

  let stopping = false
  const stop = () => {
    if (stopping) return
    stopping = true
    server.close()
    broker.close(() => process.exit(0))
    setTimeout(() => process.exit(0), 1000).unref()
  }
  process.on('SIGTERM', stop)
  process.on('SIGINT', stop)
}

main().catch((e) => {
  console.error('node:', e.message)
  process.exit(1)
})
