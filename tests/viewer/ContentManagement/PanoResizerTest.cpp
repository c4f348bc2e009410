// The pano resizer: the result text's parsing, the maker's class scaling JPEG and PNG pictures
// down to a maximum size (or copying a picture that fits), and the pending asynchronous
// requests answered by the engine message.
#include "ContentManagerFixture.h"
#include "engine/image/Codec.h"
#include "viewer/local/PanoResizer.h"

namespace cmtest {
namespace {

using Varnok::Pano::PanoResizeRequest;
using Varnok::Pano::PanoResizeResponse;
using Varnok::Pano::PanoResizer;

// Only the first two bars separate fields, so "/a|b.jpg" comes back whole as the path, and an
// empty path is accepted as long as its bar is there. ToString has to give back the text as it
// came: "true|FALSE|/p.jpg" could not be rebuilt from the two flags alone.
TEST_F(ContentManagerTest, ResizeResultsParseBothFlagsStrictlyInAnyCase) {
  struct Case {
    const char* text;
    bool success, scaled;
    const char* input;
  };
  for (auto c : {Case{"True|True|/p.jpg", true, true, "/p.jpg"}, Case{"true|FALSE|/p.jpg", true, false, "/p.jpg"},
                 Case{"False|False|/a|b.jpg", false, false, "/a|b.jpg"}, Case{"TRUE|true|", true, true, ""}}) {
    auto out = PanoResizer::OutputParams::Parse(c.text);
    EXPECT_EQ(out.IsOperationSuccessful, c.success) << c.text;
    EXPECT_EQ(out.WasScaled, c.scaled) << c.text;
    EXPECT_EQ(out.InputPath, c.input) << c.text;
    EXPECT_EQ(out.ToString(), c.text);
  }
  // Each text breaks one rule: a flag missing, no bars, nothing at all, a word or a digit that is
  // not true or false, and a leading space, which is not trimmed.
  for (const char* bad : {"True|/p.jpg", "True", "", "yes|True|/p.jpg", "True|1|/p.jpg", " True|True|/p.jpg"})
    EXPECT_THROW(PanoResizer::OutputParams::Parse(bad), std::invalid_argument) << bad;
}

TEST_F(ContentManagerTest, TheResizerScalesJpegAndPngDownAndCopiesAPictureThatFits) {
  struct Case {
    std::string input;
    int maxSize;
    bool scaled;
    int width, height;
  };
  const std::string jpeg = Fixture("images/forest.jpg");  // 1024 x 512
  const std::string png = Fixture("images/mars.png");     // 2048 x 1024
  int n = 0;
  // The longer side is brought down to the maximum and the other follows: 1024 x 512 at 300 gives
  // 300 x 150, 2048 x 1024 at 512 gives 256 for the height. The order matters, because the files
  // are numbered from out0 and the byte comparison after the loop reads out2.jpg, the picture that
  // fits.
  for (const Case& c : {Case{jpeg, 300, true, 300, 150}, Case{png, 512, true, 512, 256},
                        Case{jpeg, 1024, false, 1024, 512}}) {
    const std::string output = dir_ / ("out" + std::to_string(n++) + ".jpg");
    auto response = PanoResizer::ResizePano(PanoResizeRequest(c.input, output, nullptr, c.maxSize, true));
    EXPECT_TRUE(response.IsOperationSuccessful) << c.input << " " << c.maxSize;
    EXPECT_EQ(response.WasScaled, c.scaled) << c.input << " " << c.maxSize;
    EXPECT_EQ(response.Request.OutputPath, output);
    auto decoded = engine::image::DecodeFile(output);
    // Fatal, since the sizes read next mean nothing without a decoded picture.
    ASSERT_TRUE(decoded.ok()) << output;
    EXPECT_EQ(decoded.image.width, c.width);
    EXPECT_EQ(decoded.image.height, c.height);
  }
  // What fits is copied byte for byte.
  EXPECT_EQ(engine::files::ReadAllBytes(dir_ / "out2.jpg"), engine::files::ReadAllBytes(jpeg));

  // Failures come back in the response and not as exceptions, for a missing input as for a maximum
  // size of 0. The latter must not leave an output file behind either.
  auto missing = PanoResizer::ResizePano(PanoResizeRequest(dir_ / "none.jpg", dir_ / "x.jpg", nullptr, 100, false));
  EXPECT_FALSE(missing.IsOperationSuccessful);
  auto zero = PanoResizer::ResizePano(PanoResizeRequest(jpeg, dir_ / "y.jpg", nullptr, 0, false));
  EXPECT_FALSE(zero.IsOperationSuccessful);
  EXPECT_FALSE(engine::files::FileExists(dir_ / "y.jpg"));
}

TEST_F(ContentManagerTest, OneAsyncResizePerPictureIsPendingAndItsAnswerComesByMessage) {
  const std::string jpeg = Fixture("images/forest.jpg");
  std::vector<PanoResizeResponse> answers;
  auto record = [&](const PanoResizeResponse& r) { answers.push_back(r); };
  EXPECT_TRUE(PanoResizer::ResizePanoAsync(PanoResizeRequest(jpeg, dir_ / "a.jpg", record, 256, false)));
  // Requests are told apart by the input picture, not by the output path: the second one is
  // refused although it names b.jpg. That b.jpg still doesn't exist after the answer shows it was
  // dropped and not queued.
  EXPECT_FALSE(PanoResizer::ResizePanoAsync(PanoResizeRequest(jpeg, dir_ / "b.jpg", record, 256, false)));
  EXPECT_EQ(PanoResizer::Instance()->PendingCount(), 1u);
  EXPECT_EQ(PanoResizer::Instance()->gameObject()->name(), "PanoResizer");
  // The answer is delivered while the engine steps, so the pending count above is still 1 however
  // fast the work is.
  ASSERT_TRUE(StepUntil([&] { return !answers.empty(); }));
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(answers[0].IsOperationSuccessful);
  EXPECT_TRUE(answers[0].WasScaled);
  EXPECT_EQ(answers[0].Request.OutputPath, dir_ / "a.jpg");
  EXPECT_FALSE(engine::files::FileExists(dir_ / "b.jpg"));
  EXPECT_EQ(PanoResizer::Instance()->PendingCount(), 0u);

  // Answers for no pending picture, or broken ones, call nobody.
  PanoResizer::Instance()->OnAsyncPanoResized("True|True|" + jpeg);
  // This text has no bars, which Parse rejects by throwing. The handler has to swallow that, as an
  // exception leaving it would fail the test.
  PanoResizer::Instance()->OnAsyncPanoResized("garbage");
  EXPECT_EQ(answers.size(), 1u);
  // The same picture may be asked for again once answered.
  EXPECT_TRUE(PanoResizer::ResizePanoAsync(PanoResizeRequest(jpeg, dir_ / "c.jpg", record, 2048, false)));
  // With a maximum of 2048 the 1024 wide picture fits, so this second answer reports success
  // without scaling.
  ASSERT_TRUE(StepUntil([&] { return answers.size() == 2; }));
  EXPECT_FALSE(answers[1].WasScaled);
}

}  // namespace
}  // namespace cmtest
