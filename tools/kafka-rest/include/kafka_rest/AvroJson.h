#pragma once
// Reads a record in the JSON encoding of Apache Avro against its schema, as the Kafka REST
// Proxy does before producing it: every field of the schema present with a value of its
// type, no field the schema lacks, a union value either null (for a null branch) or an
// object with one member named after the branch ({"string": "x"}, {"ns.Name": {...}}).
// The value is built with avro-c's generic values and encoded to Avro binary, so what is
// accepted is what a real Avro reader takes. Thread-safe (calls are serialised).
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace tools::kafka_rest {

class AvroSchema {
 public:
  // None, with the parser's message in `error`, when the text is not a valid Avro schema.
  static std::shared_ptr<AvroSchema> Parse(const std::string& text, std::string& error);
  ~AvroSchema();
  AvroSchema(const AvroSchema&) = delete;
  AvroSchema& operator=(const AvroSchema&) = delete;

  // Empty when `value` is a valid datum of the schema; else where and why it is not
  // ("lat: expected a union branch object"). `binarySize` gets the Avro binary size.
  std::string Validate(const nlohmann::json& value, size_t* binarySize = nullptr) const;

 private:
  AvroSchema() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tools::kafka_rest
