// How a node passes a message to the other nodes through Redis: { id, msg } (msg an aedes
// packet). Most packets are a few plain fields and a binary payload: those go as a small
// JSON head and the payload's bytes as they are, which V8 reads and writes natively;
// msgpack (the emitter's own form, pure JavaScript) took a good part of a busy node's time.
// Any other packet (MQTT 5 properties, a payload that is not bytes) goes as msgpack, and
// a msgpack frame (from a node of an earlier run) is read as before.
import msgpack from 'msgpack-lite'

const HEAD = 0x01 // then the head's length (4 bytes), the head, the payload
const MSGPACK_MAP2 = 0x82 // { id, msg } in msgpack

function plain (msg) {
  if (!Buffer.isBuffer(msg.payload)) return false
  for (const key in msg) {
    if (key === 'payload') continue
    const v = msg[key]
    if (v !== null && (typeof v === 'object' || typeof v === 'bigint' || typeof v === 'function')) return false
  }
  return true
}

export function encodeFrame (id, msg) {
  if (!plain(msg)) return msgpack.encode({ id, msg })
  const { payload, ...fields } = msg
  const head = Buffer.from(JSON.stringify({ id, msg: fields }), 'utf8')
  const frame = Buffer.allocUnsafe(5 + head.length + payload.length)
  frame[0] = HEAD
  frame.writeUInt32BE(head.length, 1)
  head.copy(frame, 5)
  payload.copy(frame, 5 + head.length)
  return frame
}

// { id, msg }, or null for a frame that is neither form.
export function decodeFrame (frame) {
  try {
    if (frame.length >= 5 && frame[0] === HEAD) {
      const length = frame.readUInt32BE(1)
      if (5 + length > frame.length) return null
      const { id, msg } = JSON.parse(frame.toString('utf8', 5, 5 + length))
      if (typeof msg !== 'object' || msg === null) return null
      msg.payload = frame.subarray(5 + length)
      return { id, msg }
    }
    if (frame.length > 0 && frame[0] === MSGPACK_MAP2) {
      const packet = msgpack.decode(frame)
      return packet && typeof packet.msg === 'object' && packet.msg !== null ? packet : null
    }
  } catch {}
  return null
}
