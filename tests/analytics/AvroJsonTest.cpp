// The Kafka REST Proxy stand-in: reading records by the Avro JSON encoding, and answering
// as the proxy does.
#include <gtest/gtest.h>

#include <httplib.h>

#include <nlohmann/json.hpp>

#include "kafka_rest/AvroJson.h"
#include "kafka_rest/KafkaRestServer.h"

using tools::kafka_rest::AvroSchema;
using tools::kafka_rest::Fault;
using tools::kafka_rest::KafkaRestServer;

namespace {
// Holds one field for each kind of type the tests touch, with unions and a nested record. The
// namespace t applies to the nested record too, so its full name is t.In.
const char* kSchema = R"({"type":"record","name":"E","namespace":"t","fields":[
  {"name":"id","type":"int"},{"name":"name","type":"string"},{"name":"on","type":"boolean"},
  {"name":"note","type":["null","string"],"default":null},{"name":"lat","type":["null","float"]},
  {"name":"tags","type":{"type":"array","items":"string"}},
  {"name":"kind","type":{"type":"enum","name":"Kind","symbols":["A","B"]}},
  {"name":"inner","type":["null",{"type":"record","name":"In","fields":[{"name":"n","type":"long"}]}]}]})";

// A record that fits the schema. A union value is wrapped in an object keyed by its branch, as in
// {"string":"n"}, while null stands bare; a record branch is keyed by its full name, t.In.
nlohmann::json Good() {
  return nlohmann::json::parse(
      R"({"id":1,"name":"x","on":true,"note":{"string":"n"},"lat":null,"tags":["a"],"kind":"B","inner":{"t.In":{"n":5}}})");
}
}  // namespace

TEST(AvroJsonTest, ReadsRecordsAsTheAvroJsonEncodingWritesThem) {
  std::string error;
  auto schema = AvroSchema::Parse(kSchema, error);
  ASSERT_TRUE(schema) << error;
  size_t size = 0;
  EXPECT_EQ(schema->Validate(Good(), &size), "");
  EXPECT_GT(size, 0u);

  // One fault: where to put it, the value to put there, and a part of the expected message.
  struct Bad {
    const char* pointer;
    nlohmann::json value;
    const char* why;
  };
  // The messages give the path to the fault, including the union branch, as in inner.t.In.n.
  // 2147483648 is one more than a 32-bit int can hold. In the tags row the braces around a string
  // and a value build an object, {"a":1}, not an array, which is what makes it wrong.
  const std::vector<Bad> bad = {
      {"/note", {{"string", nullptr}}, "note.string: expected a string"},  // the null text inside a wrapper
      {"/note", "plain", "note: expected a union branch object"},        // a union value not wrapped
      {"/note", {{"int", 3}}, "note: \"int\" is no branch"},
      {"/lat", {{"float", "1.5"}}, "lat.float: expected a float"},
      {"/id", 2147483648LL, "id: int out of range"},
      {"/id", 1.5, "id: expected an int"},
      {"/on", "true", "on: expected a boolean"},
      {"/kind", "C", "kind: unknown enum symbol"},
      {"/tags", {{"a", 1}}, "tags: expected an array"},
      {"/inner", {{"t.In", {{"n", "5"}}}}, "inner.t.In.n: expected a long"},
  };
  for (const auto& b : bad) {
    // Starts from a new good record in each round, so one row's fault cannot hide behind
    // another's.
    auto value = Good();
    value[nlohmann::json::json_pointer(b.pointer)] = b.value;
    const auto why = schema->Validate(value);
    EXPECT_NE(why.find(b.why), std::string::npos) << b.pointer << ": " << why;
  }
  auto missing = Good();
  missing.erase("note");  // a default does not excuse a missing field
  EXPECT_NE(schema->Validate(missing).find("note: missing field"), std::string::npos);
  // Checking goes both ways: a field that the schema does not name is refused just like a missing
  // one.
  auto extra = Good();
  extra["colour"] = "red";
  EXPECT_NE(schema->Validate(extra).find("colour: no such field"), std::string::npos);
  // The short name of a named branch is read too.
  auto shortName = Good();
  shortName["inner"] = {{"In", {{"n", 1}}}};
  EXPECT_EQ(schema->Validate(shortName), "");

  // An unknown type name already fails when the schema is parsed, and the reason comes back
  // through error.
  EXPECT_FALSE(AvroSchema::Parse(R"({"type":"record","name":"E","fields":[{"name":"a","type":"nope"}]})", error));
  EXPECT_FALSE(error.empty());
}

TEST(AvroJsonTest, AnswersProduceRequestsAsTheProxyDoes) {
  KafkaRestServer server;
  ASSERT_TRUE(server.Start());
  httplib::Client client("127.0.0.1", server.Port());
  // The schema travels as a string holding JSON text, not as a nested object. The inner braces
  // make records an array of two objects, each with its record under "value".
  const nlohmann::json body{{"value_schema", kSchema}, {"records", {{{"value", Good()}}, {{"value", Good()}}}}};

  auto ok = client.Post("/topics/events", body.dump(), KafkaRestServer::kAvroContentType);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 200);
  EXPECT_EQ(ok->get_header_value("Content-Type"), KafkaRestServer::kAnswerContentType);
  auto answer = nlohmann::json::parse(ok->body);
  EXPECT_EQ(answer["value_schema_id"], 1);
  ASSERT_EQ(answer["offsets"].size(), 2u);
  // The second record of the batch gets offset 1, so the answer lists one offset per record in the
  // order sent.
  EXPECT_EQ(answer["offsets"][1]["offset"], 1);
  ASSERT_EQ(server.Accepted("events").size(), 2u);
  EXPECT_EQ(server.Accepted("events")[0].value, Good());

  // One bad record refuses the whole batch.
  auto badBody = body;
  // Only the second record is spoiled, and the message counts from 0, so it names record 1. The
  // accepted count stays at 2, which shows that the good first record was not kept either.
  badBody["records"][1]["value"]["note"] = {{"string", nullptr}};
  auto refused = client.Post("/topics/events", badBody.dump(), KafkaRestServer::kAvroContentType);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 422);
  auto error = nlohmann::json::parse(refused->body);
  EXPECT_EQ(error["error_code"], 42203);
  EXPECT_NE(error["message"].get<std::string>().find("record 1"), std::string::npos);
  EXPECT_EQ(server.Accepted("events").size(), 2u);

  // The codes tell the causes apart: 42202 for no schema, 42205 for one that cannot be parsed,
  // 42203 for a record that does not fit. The empty record lists here and below leave the schema
  // as the only thing to refuse.
  auto noSchema = client.Post("/topics/events", R"({"records":[]})", KafkaRestServer::kAvroContentType);
  ASSERT_TRUE(noSchema);
  EXPECT_EQ(noSchema->status, 422);
  EXPECT_EQ(nlohmann::json::parse(noSchema->body)["error_code"], 42202);
  auto badSchema = client.Post("/topics/events", nlohmann::json{{"value_schema", "{\"type\":\"nope\"}"}, {"records", nlohmann::json::array()}}.dump(),
                               KafkaRestServer::kAvroContentType);
  ASSERT_TRUE(badSchema);
  EXPECT_EQ(nlohmann::json::parse(badSchema->body)["error_code"], 42205);
  // The body is the one accepted above; only the content type differs, and that alone gives 415.
  auto wrongType = client.Post("/topics/events", body.dump(), "application/json");
  ASSERT_TRUE(wrongType);
  EXPECT_EQ(wrongType->status, 415);

  // Switched faults: twice 503, then normal again.
  server.SetFault({Fault::Kind::Status, 503, 2});
  for (int expected : {503, 503, 200}) {
    auto r = client.Post("/topics/events", body.dump(), KafkaRestServer::kAvroContentType);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, expected);
  }
  // Two records from the first post and two from the last one; the refused batch and both 503
  // answers add none. Records are kept by topic, so the other topic is still empty.
  EXPECT_EQ(server.Accepted("events").size(), 4u);
  EXPECT_EQ(server.Accepted("analyticsAudit").size(), 0u);
}
