// The form of the nodes' messages to each other through Redis: node frames.test.mjs
import assert from 'node:assert/strict'
import msgpack from 'msgpack-lite'
import { encodeFrame, decodeFrame } from './frames.mjs'

const packet = {
  cmd: 'publish',
  brokerId: 'node-1-1',
  brokerCounter: 41,
  topic: 'panoviewer/3/Eu/k/ev/r/all',
  payload: Buffer.from([0x7b, 0x00, 0xff, 0x22, 0x7d]),
  qos: 1,
  retain: false,
  dup: false,
  messageId: undefined,
  clientId: 'u1-ab'
}
const roundTrip = (msg) => decodeFrame(encodeFrame('n:1', msg))

// A plain packet: a JSON head, its payload's bytes as they are.
{
  const frame = encodeFrame('n:1', packet)
  assert.equal(frame[0], 0x01)
  assert.ok(frame.subarray(frame.length - packet.payload.length).equals(packet.payload))
  const { id, msg } = decodeFrame(frame)
  assert.equal(id, 'n:1')
  const { messageId, ...rest } = packet
  assert.deepEqual({ ...msg, payload: [...msg.payload] }, { ...rest, payload: [...packet.payload] })
  assert.equal(msg.messageId, undefined)
  assert.equal(roundTrip({ ...packet, payload: Buffer.alloc(0) }).msg.payload.length, 0)
}
// Anything else as msgpack: MQTT 5 properties with bytes, a payload that is text.
for (const odd of [{ ...packet, properties: { correlationData: Buffer.from('x'), userProperties: { a: 'b' } } },
  { ...packet, payload: 'text' }]) {
  const frame = encodeFrame('n:2', odd)
  assert.equal(frame[0], 0x82)
  const { msg } = decodeFrame(frame)
  assert.deepEqual(msg.properties, odd.properties)
  assert.deepEqual(msg.payload, odd.payload)
}
// The emitter's own form, as a node of an earlier run sends it.
assert.equal(decodeFrame(msgpack.encode({ id: 'n:3', msg: packet })).msg.topic, packet.topic)
// Neither form, or cut short: nothing.
for (const bad of [Buffer.alloc(0), Buffer.from('hello'), encodeFrame('n:4', packet).subarray(0, 12),
  Buffer.from([0x01, 0, 0, 0, 2, 0x5b, 0x5d]), Buffer.from([0x82, 0xff])]) {
  assert.equal(decodeFrame(bad), null)
}
console.log('frames round trip')
