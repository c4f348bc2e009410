/*
 * Checks JSON data against an Avro schema by building an avro-c generic value from it and encoding
 * that value. Parse turns schema text into a schema and a value interface, and Validate makes a
 * fresh value from them for each call. Fill then walks the schema and the JSON together, calling
 * itself for nested data and FillUnion for unions. A mismatch is thrown as Invalid with the path
 * walked so far, and Validate turns it into the returned text. Parse, Validate and the destructor
 * take one shared lock; the helpers expect it to be held already.
 */
#include "kafka_rest/AvroJson.h"

#include <avro.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace tools::kafka_rest {

namespace {

// One mutex serves all schemas, since the error text AvroError reads belongs to the library and
// not to a schema. It is not recursive, so nothing called under it may lock it again.
std::mutex& AvroLock() {
  static std::mutex m;
  return m;
}

// Carries a mismatch out of any depth of the Fill recursion; Validate catches it, so it does not
// reach callers.
struct Invalid : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Call this right after the failing library call, before another one can replace the message. The
// detail is added only when there is one, as in "invalid schema: ...".
std::string AvroError(const char* what) {
  const char* detail = avro_strerror();
  return std::string(what) + (detail && *detail ? std::string(": ") + detail : std::string());
}

// avro-c setters return 0 on success; any other code ends the walk with the path in front of the
// message.
void Check(int rc, const std::string& path, const char* what) {
  if (rc != 0) throw Invalid(path + ": " + AvroError(what));
}

// The root path is empty, so a top-level field reads "lat" and not ".lat"; below "pos" it reads
// "pos.lat".
std::string Join(const std::string& path, const std::string& name) { return path.empty() ? name : path + "." + name; }

// The name a union branch is written under: the type name of a primitive, array or map,
// the full name of a named type.
std::string BranchName(avro_schema_t branch) {
  // A record Pos in namespace ns gives "ns.Pos", and without a namespace just "Pos".
  if (is_avro_named_type(branch)) {
    const char* ns = avro_schema_namespace(branch);
    std::string name = avro_schema_name(branch);
    return ns && *ns ? std::string(ns) + "." + name : name;
  }
  return avro_schema_type_name(branch);
}

// Declared early because Fill and FillUnion call each other.
void Fill(avro_value_t* value, avro_schema_t schema, const nlohmann::json& json, const std::string& path);

// A union value holds nothing until a branch is selected, so the branch is set first and then
// filled through the handle that returns. For ["null", "double"], a bare null takes branch 0 and
// {"double": 1.5} takes branch 1, while a bare 1.5 is refused. {"null": null} also passes, through
// the name match below.
void FillUnion(avro_value_t* value, avro_schema_t schema, const nlohmann::json& json, const std::string& path) {
  const size_t branches = avro_schema_union_size(schema);
  if (json.is_null()) {
    for (size_t i = 0; i < branches; ++i) {
      if (is_avro_null(avro_schema_union_branch(schema, static_cast<int>(i)))) {
        avro_value_t branch;
        Check(avro_value_set_branch(value, static_cast<int>(i), &branch), path, "cannot select the null branch");
        Check(avro_value_set_null(&branch), path, "cannot set null");
        return;
      }
    }
    throw Invalid(path + ": null for a union without a null branch");
  }
  if (!json.is_object() || json.size() != 1)
    throw Invalid(path + ": expected a union branch object with one member");
  const std::string name = json.begin().key();
  for (size_t i = 0; i < branches; ++i) {
    avro_schema_t branchSchema = avro_schema_union_branch(schema, static_cast<int>(i));
    const std::string full = BranchName(branchSchema);
    const bool named = is_avro_named_type(branchSchema);
    // Named types match by full or short name, so both "ns.Pos" and "Pos" select the branch. If
    // two branches share a short name, the first in schema order wins.
    if (name == full || (named && name == avro_schema_name(branchSchema))) {
      avro_value_t branch;
      Check(avro_value_set_branch(value, static_cast<int>(i), &branch), path, "cannot select a union branch");
      Fill(&branch, branchSchema, json.begin().value(), Join(path, name));
      return;
    }
  }
  throw Invalid(path + ": \"" + name + "\" is no branch of the union");
}

// Writes one datum into `value`, which must have been made for this same schema. Types are not
// coerced, except that float and double also take whole numbers. On a throw the value stays partly
// filled and is only fit to be released.
void Fill(avro_value_t* value, avro_schema_t schema, const nlohmann::json& json, const std::string& path) {
  // A link refers to a named type defined elsewhere in the schema, as in a recursive record.
  // Without following it, the switch would end in the default case.
  if (avro_typeof(schema) == AVRO_LINK) schema = avro_schema_link_target(schema);
  switch (avro_typeof(schema)) {
    case AVRO_NULL:
      if (!json.is_null()) throw Invalid(path + ": expected null");
      Check(avro_value_set_null(value), path, "cannot set null");
      return;
    case AVRO_BOOLEAN:
      if (!json.is_boolean()) throw Invalid(path + ": expected a boolean");
      Check(avro_value_set_boolean(value, json.get<bool>() ? 1 : 0), path, "cannot set a boolean");
      return;
    case AVRO_INT32: {
      if (!json.is_number_integer()) throw Invalid(path + ": expected an int");
      // Parsed non-negative integers are held as unsigned and negative ones as signed, so each is
      // compared in its own type. 3000000000 fails the first test and -3000000000 the second; 1.0
      // was already refused as no integer.
      if (json.is_number_unsigned() ? json.get<uint64_t>() > uint64_t(std::numeric_limits<int32_t>::max())
                                    : (json.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
                                       json.get<int64_t>() > std::numeric_limits<int32_t>::max()))
        throw Invalid(path + ": int out of range");
      Check(avro_value_set_int(value, static_cast<int32_t>(json.get<int64_t>())), path, "cannot set an int");
      return;
    }
    case AVRO_INT64:
      // Values from 2^63 up still fit the unsigned form but would turn negative when read as
      // int64_t, so they are refused here.
      if (!json.is_number_integer() ||
          (json.is_number_unsigned() && json.get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max())))
        throw Invalid(path + ": expected a long");
      Check(avro_value_set_long(value, json.get<int64_t>()), path, "cannot set a long");
      return;
    case AVRO_FLOAT:
      if (!json.is_number()) throw Invalid(path + ": expected a float");
      Check(avro_value_set_float(value, json.get<float>()), path, "cannot set a float");
      return;
    case AVRO_DOUBLE:
      if (!json.is_number()) throw Invalid(path + ": expected a double");
      Check(avro_value_set_double(value, json.get<double>()), path, "cannot set a double");
      return;
    case AVRO_STRING: {
      if (!json.is_string()) throw Invalid(path + ": expected a string");
      const auto& text = json.get_ref<const std::string&>();
      // The length avro-c expects for a string counts the terminating NUL, hence the + 1.
      Check(avro_value_set_string_len(value, text.c_str(), text.size() + 1), path, "cannot set a string");
      return;
    }
    case AVRO_BYTES:
    case AVRO_FIXED: {
      // Bytes are written as a string of code points 0 to 255, one per byte.
      if (!json.is_string()) throw Invalid(path + ": expected a string of bytes");
      std::vector<uint8_t> bytes;
      const auto& text = json.get_ref<const std::string&>();
      for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
          bytes.push_back(c);
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < text.size()) {
          // Code points U+0080 to U+00FF take two UTF-8 bytes, led by C2 or C3. U+00E9 is C3 A9:
          // (3 << 6) | 0x29 gives the single byte 0xE9. The ++i consumes the second byte.
          bytes.push_back(static_cast<uint8_t>(((c & 0x03) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F)));
        } else {
          throw Invalid(path + ": a byte string holds a character above U+00FF");
        }
      }
      if (avro_typeof(schema) == AVRO_FIXED) {
        // The length compared is that of the decoded bytes, not of the UTF-8 text, which is longer
        // when any byte is 0x80 or above.
        if (static_cast<int64_t>(bytes.size()) != avro_schema_fixed_size(schema))
          throw Invalid(path + ": wrong length for a fixed");
        Check(avro_value_set_fixed(value, bytes.data(), bytes.size()), path, "cannot set a fixed");
      } else {
        Check(avro_value_set_bytes(value, bytes.data(), bytes.size()), path, "cannot set bytes");
      }
      return;
    }
    case AVRO_ENUM: {
      if (!json.is_string()) throw Invalid(path + ": expected an enum symbol");
      int symbol = avro_schema_enum_get_by_name(schema, json.get_ref<const std::string&>().c_str());
      if (symbol < 0) throw Invalid(path + ": unknown enum symbol");
      Check(avro_value_set_enum(value, symbol), path, "cannot set an enum");
      return;
    }
    case AVRO_ARRAY: {
      if (!json.is_array()) throw Invalid(path + ": expected an array");
      avro_schema_t items = avro_schema_array_items(schema);
      size_t index = 0;
      for (const auto& item : json) {
        avro_value_t element;
        // The element is created inside the array first and then filled in place. Its index goes
        // into the path, so a bad third item is reported as "tags[2]".
        Check(avro_value_append(value, &element, nullptr), path, "cannot append");
        Fill(&element, items, item, path + "[" + std::to_string(index++) + "]");
      }
      return;
    }
    case AVRO_MAP: {
      if (!json.is_object()) throw Invalid(path + ": expected a map object");
      avro_schema_t values = avro_schema_map_values(schema);
      for (const auto& [key, item] : json.items()) {
        avro_value_t element;
        Check(avro_value_add(value, key.c_str(), &element, nullptr, nullptr), path, "cannot add to a map");
        Fill(&element, values, item, Join(path, key));
      }
      return;
    }
    case AVRO_UNION:
      FillUnion(value, schema, json, path);
      return;
    case AVRO_RECORD: {
      if (!json.is_object()) throw Invalid((path.empty() ? std::string("record") : path) + ": expected an object");
      const size_t fields = avro_schema_record_size(schema);
      // This pass refuses unknown members and the next refuses absent ones, so the names must
      // match exactly. A default in the schema does not excuse a missing field.
      for (const auto& [key, item] : json.items())
        if (avro_schema_record_field_get_index(schema, key.c_str()) < 0)
          throw Invalid(Join(path, key) + ": no such field in the schema");
      for (size_t i = 0; i < fields; ++i) {
        const char* name = avro_schema_record_field_name(schema, static_cast<int>(i));
        auto it = json.find(name);
        if (it == json.end()) throw Invalid(Join(path, name) + ": missing field");
        avro_value_t field;
        // Fields are reached by schema position, so the order of members in the JSON does not
        // matter.
        Check(avro_value_get_by_index(value, i, &field, nullptr), Join(path, name), "cannot reach the field");
        Fill(&field, avro_schema_record_field_get_by_index(schema, static_cast<int>(i)), *it, Join(path, name));
      }
      return;
    }
    default:
      throw Invalid(path + ": unsupported schema type");
  }
}

}  // namespace

struct AvroSchema::Impl {
  avro_schema_t schema = nullptr;
  avro_value_iface_t* iface = nullptr;
};

// Writes `error` only on failure, when it returns null. The schema reference must be released by
// hand until an Impl owns it.
std::shared_ptr<AvroSchema> AvroSchema::Parse(const std::string& text, std::string& error) {
  std::lock_guard lock(AvroLock());
  avro_schema_t schema = nullptr;
  if (avro_schema_from_json_length(text.data(), text.size(), &schema) != 0 || !schema) {
    error = AvroError("invalid schema");
    return nullptr;
  }
  avro_value_iface_t* iface = avro_generic_class_from_schema(schema);
  if (!iface) {
    error = AvroError("unusable schema");
    avro_schema_decref(schema);
    return nullptr;
  }
  // std::make_shared cannot reach the private constructor, so the object is created with new.
  std::shared_ptr<AvroSchema> out(new AvroSchema());
  out->impl_ = std::make_unique<Impl>();
  out->impl_->schema = schema;
  out->impl_->iface = iface;
  return out;
}

AvroSchema::~AvroSchema() {
  // Without an Impl there is nothing to release. Returning before the lock also matters if Parse
  // unwinds with a half-made object, because it already holds the mutex.
  if (!impl_) return;
  std::lock_guard lock(AvroLock());
  avro_value_iface_decref(impl_->iface);
  avro_schema_decref(impl_->schema);
}

// Leaves the schema unchanged and sets `binarySize` only when the datum is valid.
std::string AvroSchema::Validate(const nlohmann::json& json, size_t* binarySize) const {
  std::lock_guard lock(AvroLock());
  avro_value_t value;
  if (avro_generic_value_new(impl_->iface, &value) != 0) return AvroError("cannot make a value");
  std::string error;
  try {
    Fill(&value, impl_->schema, json, "");
    size_t size = 0;
    // Encoding fails for anything left unset (a union without a branch).
    if (avro_value_sizeof(&value, &size) != 0) throw Invalid(AvroError("cannot encode the record"));
    // A null or a record without fields encodes to zero bytes, so one byte is allocated to give
    // the writer a real buffer. The encoded bytes are dropped; only the success of the write
    // counts.
    std::vector<char> buffer(size > 0 ? size : 1);
    avro_writer_t writer = avro_writer_memory(buffer.data(), static_cast<int64_t>(buffer.size()));
    // The result is kept so that the writer is freed before a failure throws.
    const int rc = avro_value_write(writer, &value);
    avro_writer_free(writer);
    if (rc != 0) throw Invalid(AvroError("cannot encode the record"));
    if (binarySize) *binarySize = size;
  } catch (const Invalid& e) {
    error = e.what();
  }
  // Reached after success and after Invalid alike, so the value is released once on both paths.
  avro_value_decref(&value);
  return error;
}

}  // namespace tools::kafka_rest
