// The mosquitto password file: "user:$7$<iterations>$<salt base64>$<hash base64>", the
// hash PBKDF2-SHA512 of the password (mosquitto_passwd's default form).
import crypto from 'node:crypto'

export function loadPasswd (text) {
  const users = new Map()
  for (const line of text.split('\n')) {
    const at = line.indexOf(':')
    if (at <= 0) continue
    users.set(line.slice(0, at), line.slice(at + 1).trim())
  }
  return users
}

export function checkPassword (entry, password) {
  if (!entry) return false
  const parts = entry.split('$')
  // ['', '7', iterations, salt, hash]
  if (parts.length !== 5 || parts[0] !== '' || parts[1] !== '7') return false
  const iterations = Number(parts[2])
  if (!Number.isInteger(iterations) || iterations < 1 || iterations > 10000000) return false
  const salt = Buffer.from(parts[3], 'base64')
  const expected = Buffer.from(parts[4], 'base64')
  if (salt.length === 0 || expected.length === 0) return false
  const got = crypto.pbkdf2Sync(Buffer.from(password, 'utf8'), salt, iterations, expected.length, 'sha512')
  return crypto.timingSafeEqual(got, expected)
}
