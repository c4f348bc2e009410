// The nodes' reading of players' events against the table of cases the mosquitto rule and
// the keeper run too (tools/roomkeeper/event-cases.json): node access.test.mjs
import assert from 'node:assert/strict'
import fs from 'node:fs'
import { Access, Rate, readPlayerEvent } from './access.mjs'

const table = JSON.parse(fs.readFileSync(new URL('../roomkeeper/event-cases.json', import.meta.url), 'utf8'))
const root = 'panoviewer/3/Eu'
let failed = 0
for (const c of table.cases) {
  const bytes = c.base64 !== undefined ? Buffer.from(c.base64, 'base64') : Buffer.from(c.text, 'utf8')
  // The node's whole path: the sender seated in its room with another player.
  const access = new Access()
  access.loaded()
  const players = [{ user: table.user, actor: c.actor }, { user: 'u9', actor: c.actor + 1 }]
  access.roomState(`${root}/k/room/r`, Buffer.from(JSON.stringify({ players })))
  const packet = { topic: `${root}/p/${table.user}/ev/r/all`, payload: bytes, retain: false }
  try {
    assert.equal(readPlayerEvent(bytes, c.actor).reading, c.expect)
    assert.equal(access.admit(table.user, packet), true)
    if (c.expect === 'relay') {
      assert.equal(packet.topic, `${root}/k/ev/r/all`)
      // The sender's bytes to the closing brace, then its user: never larger than that.
      assert.ok(packet.payload.length <= bytes.length + `,"u":"${table.user}"`.length)
      if (c.out !== undefined) assert.equal(packet.payload.toString('utf8'), c.out)
      assert.equal(readPlayerEvent(packet.payload, c.actor).reading, 'drop') // it names its user now
      assert.equal(JSON.parse(packet.payload.toString('utf8')).u, table.user)
    } else {
      assert.equal(packet.topic, `${root}/p/${table.user}/ev/r/all`)
      assert.equal(packet.payload, bytes)
    }
  } catch (e) {
    ++failed
    console.error(`case "${c.name}": ${e.message}`)
  }
}
console.log(`${table.cases.length - failed} of ${table.cases.length} cases as the table says`)

// Rate counters: a user's bucket goes once it has filled up again, not before.
{
  const rate = new Rate(2, 10)
  for (let i = 0; i < 10; ++i) assert.equal(rate.take('u1', 0), true)
  assert.equal(rate.take('u1', 0), false)
  rate.take('u2', 0)
  rate.sweep(4000) // u1: 8 of 10 again; u2: full
  assert.deepEqual([...rate.buckets.keys()], ['u1'])
  rate.sweep(5000)
  assert.equal(rate.buckets.size, 0)
}
console.log('idle rate counters freed')

// A room state that unseats a player still reaches it, though the node read another room's
// state and forwarded other messages between its deliveries.
{
  const access = new Access()
  access.loaded()
  const state = (players) => Buffer.from(JSON.stringify({ players }))
  access.roomStateOnce(`${root}/k/room/a`, state([{ user: 'u1', actor: 1 }, { user: 'u2', actor: 2 }]))
  const unseating = state([{ user: 'u1', actor: 1 }])
  access.roomStateOnce(`${root}/k/room/a`, unseating)
  const gone = Buffer.alloc(0)
  access.roomStateOnce(`${root}/k/room/b`, state([{ user: 'u3', actor: 1 }]))
  access.roomStateOnce(`${root}/k/room/b`, gone)
  access.roomStateOnce(`${root}/k/room/c`, state([{ user: 'u4', actor: 1 }]))
  const room = (name) => Access.readRule(`${root}/k/room/${name}`)
  assert.equal(access.mayRead('u2', `${root}/k/room/a`, unseating, room('a')), true)
  assert.equal(access.mayRead('u3', `${root}/k/room/b`, gone, room('b')), true)
  // Only that state: not the next ones of the room, nor another room's.
  const next = state([{ user: 'u1', actor: 1 }, { user: 'u5', actor: 2 }])
  access.roomStateOnce(`${root}/k/room/a`, next)
  assert.equal(access.mayRead('u2', `${root}/k/room/a`, next, room('a')), false)
  assert.equal(access.mayRead('u2', `${root}/k/room/c`, unseating, room('c')), false)
  assert.equal(access.mayRead('u5', `${root}/k/room/a`, next, room('a')), true)
  // A late delivery of an older state is not read again over the newer one.
  const first = state([{ user: 'u6', actor: 1 }])
  access.roomStateOnce(`${root}/k/room/d`, first)
  access.roomStateOnce(`${root}/k/room/d`, state([{ user: 'u6', actor: 1 }, { user: 'u7', actor: 2 }]))
  access.roomStateOnce(`${root}/k/room/c`, state([{ user: 'u4', actor: 1 }]))
  access.roomStateOnce(`${root}/k/room/d`, first)
  assert.equal(access.seated('u7', `${root}/k/room/d`.split('/'), 'd'), true)
}
console.log('a room state reaches the players it unseats')
process.exit(failed ? 1 : 0)
