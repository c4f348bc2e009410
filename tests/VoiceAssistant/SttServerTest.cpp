// The speech-to-text stand-in over HTTP: the key, the form and the WAV checks, and real
// recognition of spoken phrases limited to the words it listens for.
#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "SpeechClips.h"
#include "stt/SttServer.h"
#include "support/TempDir.h"

namespace {

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One recogniser serves the whole suite, while each test gets its own server and temporary folder,
// so the request list a test counts holds just its own requests.
class SttServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    recognizer = tools::stt::Recognizer::Create(
        {"menu on", "menu off", "sound off", "mark", "floor plan", "kitchen", "living room", "Zyxqv plan"}, error);
    ASSERT_TRUE(recognizer) << error;
  }
  static void TearDownTestSuite() { recognizer.reset(); }
  void SetUp() override {
    server = std::make_unique<tools::stt::SttServer>("test-key", recognizer);
    ASSERT_TRUE(server->Start());
  }

  // Posts one multipart request through a new client. An empty key leaves the Authorization header
  // out altogether, which is a different case from a wrong key; withModel = false leaves out the
  // model field. The result is empty when no response came, so callers assert it before they read
  // the status.
  httplib::Result Send(const std::string& wav, const std::string& key = "test-key", bool withModel = true) {
    httplib::Client client("127.0.0.1", server->Port());
    client.set_read_timeout(30, 0);
    httplib::MultipartFormDataItems items = {{"file", wav, "audio.wav", "audio/wav"}, {"language", "en", "", ""}};
    if (withModel) items.push_back({"model", "whisper-1", "", ""});
    httplib::Headers headers;
    if (!key.empty()) headers.emplace("Authorization", "Bearer " + key);
    return client.Post("/v1/audio/transcriptions", headers, items);
  }
  std::string Clip(const std::string& phrase, int rate = 44100) {
    // The rate is part of the name, so the 22050 Hz clip of a phrase does not overwrite the 44100
    // Hz one.
    const std::string path = temp.path() + "/" + std::to_string(rate) + "_" + phrase + ".wav";
    EXPECT_TRUE(voicetest::SpeakToWav(phrase, path, rate, 0.3, 0.3)) << phrase;
    return ReadFile(path);
  }

  static inline std::shared_ptr<tools::stt::Recognizer> recognizer;
  testsupport::TempDir temp;
  std::unique_ptr<tools::stt::SttServer> server;
};

TEST_F(SttServerTest, SpokenPhrasesComeBackAsTheirTextAndSilenceAsNothing) {
  EXPECT_EQ(recognizer->Phrases().size(), 7u) << "the phrase with a word the dictionary lacks is left out";
  for (const std::string phrase : {"menu on", "sound off", "kitchen", "living room", "floor plan"}) {
    auto res = Send(Clip(phrase));
    ASSERT_TRUE(res) << phrase;
    EXPECT_EQ(res->status, 200) << phrase;
    EXPECT_EQ(nlohmann::json::parse(res->body)["text"], phrase);
  }
  const std::string silence = temp.path() + "/silence.wav";
  ASSERT_TRUE(voicetest::SilenceToWav(silence, 1.0));
  auto res = Send(ReadFile(silence));
  ASSERT_TRUE(res);
  EXPECT_EQ(nlohmann::json::parse(res->body)["text"], "");
  const auto requests = server->Requests();
  // Five phrases and the silence make six, so the last entry is the one-second silence checked
  // below.
  ASSERT_EQ(requests.size(), 6u);
  EXPECT_EQ(requests[0].model, "whisper-1");
  EXPECT_EQ(requests[0].language, "en");
  EXPECT_EQ(requests[0].fileName, "audio.wav");
  EXPECT_NEAR(requests.back().seconds, 1.0, 0.01);
}

TEST_F(SttServerTest, AWrongKeyABadFormAndAnythingButPcm16At44100AreRefused) {
  const std::string good = Clip("mark");
  std::string notPcm = good;
  // The tag follows 12 bytes of RIFF header and 8 of fmt chunk header; 1 would be PCM. The samples
  // stay as they were, so the tag alone must cause the refusal.
  notPcm[20] = 3;  // format tag: IEEE float
  // Each message is a part the error text must contain. The cut-short body keeps its first 60
  // bytes, fewer than its data chunk declares.
  struct Case {
    std::string name, body, key;
    bool withModel;
    int status;
    std::string message;
  } cases[] = {
      {"no key", good, "", true, 401, "Incorrect API key"},
      {"wrong key", good, "other-key", true, 401, "Incorrect API key"},
      {"no model", good, "test-key", false, 400, "model"},
      {"not a WAV", "hello there, not audio", "test-key", true, 400, "RIFF"},
      {"22050 Hz", Clip("mark", 22050), "test-key", true, 400, "22050"},
      {"not PCM", notPcm, "test-key", true, 400, "PCM"},
      {"cut short", good.substr(0, 60), "test-key", true, 400, "past the end"},
  };
  for (const auto& c : cases) {
    auto res = Send(c.body, c.key, c.withModel);
    ASSERT_TRUE(res) << c.name;
    EXPECT_EQ(res->status, c.status) << c.name;
    const auto body = nlohmann::json::parse(res->body);
    EXPECT_NE(body["error"]["message"].get<std::string>().find(c.message), std::string::npos)
        << c.name << ": " << res->body;
  }
  // The untouched clip is accepted, so the altered copies were refused for their change, and
  // refusals do not stop the server from answering.
  auto res = Send(good);
  ASSERT_TRUE(res);
  EXPECT_EQ(nlohmann::json::parse(res->body)["text"], "mark");
}

}  // namespace
