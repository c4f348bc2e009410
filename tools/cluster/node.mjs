// One MQTT node of the room service's cluster: an aedes broker whose retained messages,
// wills and message flow are shared with the other nodes through Redis.
//
// node --port PORT --redis-port PORT [--redis-host HOST] [--redis-password-file FILE]
//      --passwd FILE [--host 127.0.0.1] [--id NAME] [--heartbeat MS]
//      [--events-per-second 40] [--event-burst 80]
// (NAME: unique to this run, not reused by a restarted node.)
//
// It enforces what the mosquitto set-up (tools/roomkeeper/broker-setup) does: the users
// and PBKDF2-SHA512 hashes of its password file, no anonymous access, users write only
// under <root>/p/<user>/, each user's events within a rate (per node: the rest are
// dropped), 1 MiB packets at most. A room's topics are read only by its seated players
// (taken from the keeper's room states), the keeper reads everything. A seated player's
// event is relayed here, as the mosquitto rule relays it (access.mjs).
import fs from 'node:fs'
import net from 'node:net'
import { Transform, Duplex } from 'node:stream'
import { Aedes } from 'aedes'
import persistenceRedis from 'aedes-persistence-redis'
import mqemitterRedis from 'mqemitter-redis'
import msgpack from 'msgpack-lite'
import { loadPasswd, checkPassword } from './passwd.mjs'
import { Access } from './access.mjs'
import { Shares } from './shares.mjs'

const MAX_PACKET_BYTES = 1024 * 1024

function args (argv) {
  const out = { host: '127.0.0.1', 'redis-host': '127.0.0.1', heartbeat: '1000', 'events-per-second': '40', 'event-burst': '80' }
  for (let i = 0; i < argv.length; i += 2) {
    if (!argv[i].startsWith('--') || i + 1 >= argv.length) usage()
    out[argv[i].slice(2)] = argv[i + 1]
  }
  if (!out.port || !out['redis-port'] || !out.passwd) usage()
  for (const rate of ['events-per-second', 'event-burst']) if (!(Number(out[rate]) > 0)) usage()
  return out
}

function usage () {
  console.error('usage: node.mjs --port PORT --redis-port PORT [--redis-host HOST] [--redis-password-file FILE] ' +
    '--passwd FILE [--host HOST] [--id NAME] [--heartbeat MS] [--events-per-second N] [--event-burst N]')
  process.exit(2)
}

// Closes a connection whose next packet announces more than the limit, before it is
// buffered: the MQTT fixed header carries the length up front.
class PacketLimit extends Transform {
  constructor (limit) {
    super()
    this.limit = limit
    this.skip = 0 // bytes left of the current packet's body
    this.header = [] // the fixed header read so far
  }

  _transform (chunk, _enc, done) {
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
        if (this.header.length > 4) return done(new Error('malformed packet length'))
        continue
      }
      let length = 0
      for (let k = this.header.length - 1; k >= 1; --k) length = length * 128 + (this.header[k] & 0x7f)
      if (length + this.header.length > this.limit) return done(new Error('packet over the size limit'))
      this.skip = length
      this.header = []
    }
    done(null, chunk)
  }
}

// A message goes to this node's own subscribers at once and to the other nodes through
// Redis, instead of to everyone through Redis: a subscriber on the publisher's node is a
// Redis round trip nearer. The copy Redis hands back is dropped by the emitter's cache of
// message ids, as it drops any message seen twice.
function noop () {}

function localFirst (mq, nodeId) {
  let counter = 0
  mq.emit = function (msg, done) {
    if (this.closed) return done && done(new Error('mqemitter-redis is closed'))
    const id = `${nodeId}:${++counter}`
    this._cache.set(id, true)
    // Done once Redis has it, as before: a publisher's acknowledgement never waits for
    // this node's subscribers to be written to.
    this.pubConn.publish(msg.topic, msgpack.encode({ id, msg })).then(() => done && done(), done || noop)
    this._emit(msg, noop)
  }
  return mq
}

// The stream aedes talks to: reads come through the packet limit, writes go to the socket
// in batches. A packet is written in several pieces under one cork; passed on one by one,
// each piece would be a system call and, without Nagle, a segment of its own.
function connection (socket, readable) {
  const conn = new Duplex({
    read () { readable.resume() },
    writev (chunks, done) {
      socket.cork()
      for (let i = 0; i + 1 < chunks.length; ++i) socket.write(chunks[i].chunk)
      socket.write(chunks[chunks.length - 1].chunk, done)
      socket.uncork()
    },
    final (done) {
      socket.end()
      done()
    },
    destroy (err, done) {
      socket.destroy()
      done(err)
    }
  })
  readable.on('data', (chunk) => { if (!conn.push(chunk)) readable.pause() })
  readable.on('end', () => conn.push(null))
  socket.on('close', () => conn.destroy())
  return conn
}

async function main () {
  const opt = args(process.argv.slice(2))
  const redis = { host: opt['redis-host'], port: Number(opt['redis-port']), family: 4 }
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

  const access = new Access({ eventsPerSecond: Number(opt['events-per-second']), eventBurst: Number(opt['event-burst']) })
  const mq = localFirst(mqemitterRedis({ ...redis }), opt.id || `node-${process.pid}`)
  const persistence = persistenceRedis({ ...redis })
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
    if (!client || typeof client === 'function') return publish(packet, client, done)
    if (dropped.has(packet)) return done && done()
    const previous = client._publishing || Promise.resolve()
    client._publishing = previous.then(() => new Promise((resolve) => {
      client._emitted = resolve
      publish(packet, client, (err) => {
        resolve()
        if (done) done(err)
      })
    }))
  }

  // The seat map follows every node's keeper publishes through the shared emitter.
  broker.mq.on('+/+/+/k/room/+', (packet, done) => {
    access.roomState(packet.topic, packet.payload)
    done()
  })
  for await (const packet of broker.persistence.createRetainedStream('+/+/+/k/room/+')) {
    access.roomState(packet.topic, packet.payload, true)
  }
  access.loaded()

  broker.preConnect = (client, packet, callback) => {
    // A will is checked with the rights of the user that connects, as mosquitto does; a
    // node publishing the will of another node's dead client cannot check it any more.
    if (packet.will && !access.mayWrite(packet.username || '', packet.will.topic, true)) return callback(null, false)
    callback(null, true)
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
    if (!client) return callback(null) // a dead node's client's will, checked at its connect
    if (!access.mayWrite(client._username, packet.topic)) return callback(new Error('not authorized'))
    if (!access.admit(client._username, packet)) dropped.add(packet)
    callback(null)
  }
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
    // A room state changes the seats before it is itself forwarded, whatever order the
    // emitter calls its subscribers in. Not a stored one sent on subscribing (no broker id):
    // a newer state may have come meanwhile.
    if (packet.brokerId) access.roomStateOnce(packet.topic, packet.payload)
    // An event this node relayed for its sender does not go back to it: a client has
    // its own events at once, and drops their relay.
    if (packet.clientId === client.id && Access.relayed(packet.topic)) return null
    return access.mayRead(client._username, packet.topic) ? packet : null
  }

  // Room events are small and steady: Nagle's algorithm would hold each behind the last
  // one's acknowledgement (some 40 ms a hop).
  const server = net.createServer({ noDelay: true }, (socket) => {
    const limit = new PacketLimit(MAX_PACKET_BYTES)
    socket.pipe(limit)
    const conn = connection(socket, limit)
    limit.on('error', () => socket.destroy())
    socket.on('error', () => socket.destroy())
    conn.on('error', () => socket.destroy())
    conn.on('close', () => socket.destroy())
    broker.handle(conn)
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
