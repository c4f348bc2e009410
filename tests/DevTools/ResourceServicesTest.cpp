/*
 * Checks how storage paths are built and how a resource request is answered, from local files
 * first and from a remote retriever after that. The fixture points the persistent data path at a
 * temporary folder, so the Config paths resolve inside it. An answer comes back through the
 * callback held in the request itself, so the callback has to be set before the request is handed
 * over.
 */
#include <gtest/gtest.h>

#include "DevMode/ResourceServices.h"
#include "engine/Files.h"
#include "engine/Platform.h"
#include "support/TempDir.h"

using namespace Varnok;

namespace {
class ResourceServicesTest : public ::testing::Test {
 protected:
  testsupport::TempDir temp;
  void SetUp() override { engine::platform::SetPersistentDataPath(temp.path()); }
  // Returns what the callback delivered, or nullopt if it did not run before GetResource returned.
  // The callback refers to the local out and stays in the request afterwards, so it must be
  // replaced before that request is answered again; another Get does this.
  std::optional<RetrieveResourceResult> Get(RetrieveResourceRequest& request) {
    std::optional<RetrieveResourceResult> out;
    request.OnResourceRetrievedCallback = [&](const RetrieveResourceResult& r) { out = r; };
    LocalResourceRetriever().GetResource(request);
    return out;
  }
};

// Records requests without answering them, so a test can hold one open and complete it by hand. It
// keeps bare pointers, so the requests must outlive their use here.
struct Remote : IResourceRetriever {
  std::vector<RetrieveResourceRequest*> asked;
  void GetResource(RetrieveResourceRequest& r) override { asked.push_back(&r); }
  bool CanGetResource() override { return true; }
};
struct Mediator : ResourceMediator {
  using ResourceMediator::ResourceMediator;
  Resource ReforgeServiceResource(const Resource& r) override { return Resource("x/" + r.Path, r.Type); }
};
}  // namespace

TEST(PathHelperTest, DrivePrefixesGo) {
  struct Case {
    std::optional<std::string> in, out;
  };
  // C:/a/b.png loses its first three characters, but C:/ stays whole because nothing would be
  // left. In ab:cd the colon is not the second character, so it is no drive prefix.
  for (const Case& c : {Case{"C:/a/b.png", "a/b.png"}, Case{"C:/", "C:/"}, Case{"ab:cd", "ab:cd"},
                        Case{"/a/b/c", "/a/b/c"}, Case{std::nullopt, std::nullopt}}) {
    auto p = c.in;
    PathHelper::ConvertToRelativePath(p);
    EXPECT_EQ(p, c.out);
  }
}

TEST_F(ResourceServicesTest, StoragePathsAndModifier) {
  RetrieveResourceRequest request(Resource("m.obj", ResourceType::Model));
  request.SetResourceStoragePathModifier("chair");
  EXPECT_EQ(request.GetStoragePath(), temp.path() + "/Storage/Models/chair/");
  request.SetResourceStoragePathModifier("table\\");
  EXPECT_EQ(request.ResourceStoragePathModifier(), "table\\");
  RetrieveResourceRequest unknown(Resource("u", ResourceType::Unknown));
  EXPECT_EQ(unknown.GetStoragePath(), temp.path() + "/Storage/");
  // A type value the path lookup does not know throws, whereas Unknown maps to the storage root.
  RetrieveResourceRequest bad(Resource("u", static_cast<ResourceType>(9)));
  EXPECT_THROW(bad.GetStoragePath(), std::invalid_argument);
  EXPECT_EQ(PathHelper::GetRelativeStoragePathsFromFullPath({temp.path() + "/Storage/a/b"}),
            std::vector<std::string>{"a/b"});
}

TEST_F(ResourceServicesTest, FoldersAreDroppedFromTheDeepestOutwards) {
  const std::string models = Config::ModelStoragePath();
  // The candidates are a/b/tex.png, then a/tex.png, then tex.png. The files are created in the
  // reverse order, so each new one must win over those already there.
  RetrieveResourceRequest request(Resource("C:\\a\\b\\tex.png", ResourceType::ModelData));
  // A miss is answered through the callback too, otherwise this would dereference an empty
  // optional.
  EXPECT_FALSE(Get(request)->IsOperationSuccessful);
  ASSERT_TRUE(engine::files::WriteAllText(models + "tex.png", "x"));
  auto r = Get(request);
  ASSERT_TRUE(r && r->IsOperationSuccessful);
  EXPECT_EQ(r->resource->Path, models + "tex.png");
  engine::files::CreateDirectories(models + "a");
  ASSERT_TRUE(engine::files::WriteAllText(models + "a/tex.png", "x"));
  EXPECT_EQ(Get(request)->resource->Path, models + "a/tex.png");
  engine::files::CreateDirectories(models + "a/b");
  ASSERT_TRUE(engine::files::WriteAllText(models + "a/b/tex.png", "x"));
  EXPECT_EQ(Get(request)->resource->Path, models + "a/b/tex.png");
  EXPECT_EQ(Get(request)->resource->Type, ResourceType::ModelData);
}

TEST_F(ResourceServicesTest, MediatorTriesLocalThenQueuesForRemote) {
  auto remote = std::make_shared<Remote>();
  Mediator mediator(std::make_shared<LocalResourceRetriever>(), remote);
  engine::files::CreateDirectories(Config::StoragePath() + "x");
  ASSERT_TRUE(engine::files::WriteAllText(Config::StoragePath() + "x/here.txt", "x"));
  int answers = 0;
  RetrieveResourceRequest here(Resource("here.txt", ResourceType::Unknown));
  here.OnResourceRetrievedCallback = [&](const RetrieveResourceResult& r) { answers += r.IsOperationSuccessful; };
  mediator.RequestResource(here);
  EXPECT_EQ(answers, 1);
  EXPECT_TRUE(remote->asked.empty());

  RetrieveResourceRequest a(Resource("a.txt", ResourceType::Unknown)), b(Resource("b.txt", ResourceType::Unknown));
  std::vector<std::string> order;
  a.OnResourceRetrievedCallback = [&](const RetrieveResourceResult&) { order.push_back("a"); };
  b.OnResourceRetrievedCallback = [&](const RetrieveResourceResult&) { order.push_back("b"); };
  mediator.RequestResource(a);
  mediator.RequestResource(b);
  ASSERT_EQ(remote->asked.size(), 1u);  // one at a time
  EXPECT_EQ(remote->asked[0]->resource.Path, "x/a.txt");
  remote->asked[0]->OnResourceRetrievedCallback({});
  EXPECT_EQ(order, std::vector<std::string>{"a"});
  // With a answered, b is the one still counted.
  EXPECT_EQ(mediator.QueuedCount(), 1u);
}
