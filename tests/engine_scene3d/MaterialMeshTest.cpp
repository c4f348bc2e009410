// Materials and meshes as values (no GL), and the GPU life of meshes.
#include "SceneTestSupport.h"
#include "engine/render/RenderTexture.h"

using namespace scenetest;
using engine::render::Material;
using engine::render::Mesh;
using engine::render::Shader;

namespace {

TEST(Material, PropertyIdsAreStableAndSharedByAllShaders) {
  const int blend = Shader::PropertyToID("_BlendFactor");
  // A property that has a name must not get the id 0.
  EXPECT_NE(blend, 0);
  EXPECT_EQ(Shader::PropertyToID("_BlendFactor"), blend);
  EXPECT_NE(Shader::PropertyToID("_AlphaOverride"), blend);
  EXPECT_EQ(Shader::PropertyName(blend), "_BlendFactor");
  auto a = Shader::Find("Unlit/TwoSlotBlend");
  auto b = Shader::Find("Unlit/TwoSlotBlendDisplaced");
  ASSERT_TRUE(a && b);
  // An id belongs to the name and is the same for every shader, while the index is the shader's
  // own: negative means that the shader does not declare the property, as with _DepthMap in the
  // plain blend shader.
  EXPECT_GE(a->PropertyIndex(blend), 0);
  EXPECT_GE(b->PropertyIndex(blend), 0);
  EXPECT_LT(a->PropertyIndex(Shader::PropertyToID("_DepthMap")), 0);
}

TEST(Material, UnsetPropertiesReadTheShaderDefaults) {
  Material m("Unlit/TwoSlotBlendDisplaced");
  EXPECT_EQ(m.renderQueue(), 3000);
  EXPECT_EQ(m.GetFloat("_AlphaOverride"), 1.0f);
  EXPECT_EQ(m.GetFloat("_BlendFactor"), 0.0f);
  EXPECT_EQ(m.color(), (engine::Color{1, 1, 1, 1}));
  EXPECT_EQ(m.mainTexture(), nullptr);
  EXPECT_EQ(m.GetTextureScale("_SecondaryTex"), glm::vec2(1.0f));
  EXPECT_EQ(m.GetTextureOffset("_SecondaryTex"), glm::vec2(0.0f));
  EXPECT_TRUE(m.HasProperty("_DisplacementAmount"));
  EXPECT_FALSE(m.HasProperty("_Unknown"));
  // Undeclared properties are kept all the same.
  m.SetFloat("_Unknown", 2.0f);
  EXPECT_EQ(m.GetFloat("_Unknown"), 2.0f);

  // The capture has to exist before the material is built, because the message is logged during
  // construction. An unknown shader name does not throw; it leaves a material whose shader is
  // null.
  LogCapture log;
  Material missing("No/SuchShader");
  EXPECT_EQ(missing.shader(), nullptr);
  EXPECT_TRUE(log.Contains("No/SuchShader"));
}

TEST(Material, CopyTakesEveryValueAndThenGoesItsOwnWay) {
  auto texture = std::make_shared<engine::render::Texture2D>(2, 2, engine::render::TextureFormat::RGB24, false);
  Material source("Unlit/TwoSlotBlend");
  source.SetName("Viewer");
  source.SetMainTexture(texture);
  source.SetMainTextureOffset({0.0f, 0.5f});
  source.SetMainTextureScale({1.0f, 0.5f});
  source.SetFloat("_BlendFactor", 0.3f);
  source.SetColor({1, 0, 0, 1});
  source.SetRenderQueue(3001);

  // The copy points to the same texture object, not to a duplicate of it. Offsets, numbers, colour
  // and queue are its own, so the changes below must not reach the source.
  Material copy(source);
  EXPECT_EQ(copy.shader(), source.shader());
  EXPECT_EQ(copy.name(), "Viewer");
  EXPECT_EQ(copy.mainTexture(), texture);
  EXPECT_EQ(copy.mainTextureOffset(), glm::vec2(0.0f, 0.5f));
  EXPECT_EQ(copy.mainTextureScale(), glm::vec2(1.0f, 0.5f));
  EXPECT_FLOAT_EQ(copy.GetFloat("_BlendFactor"), 0.3f);
  EXPECT_EQ(copy.color(), (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(copy.renderQueue(), 3001);

  copy.SetMainTextureOffset({0.0f, 0.0f});
  copy.SetFloat("_BlendFactor", 1.0f);
  copy.SetMainTexture(nullptr);
  // A queue of -1 drops the override, so the copy reads the shader's 3000 again while the source
  // keeps 3001.
  copy.SetRenderQueue(-1);
  EXPECT_EQ(source.mainTextureOffset(), glm::vec2(0.0f, 0.5f));
  EXPECT_FLOAT_EQ(source.GetFloat("_BlendFactor"), 0.3f);
  EXPECT_EQ(source.mainTexture(), texture);
  EXPECT_EQ(copy.renderQueue(), 3000);
  EXPECT_EQ(source.renderQueue(), 3001);
}

TEST(Mesh, SphereNormalsAndRecalculatedNormalsPointInwards) {
  auto sphere = engine::render::MakeInsideOutSphere(3.0f, 16, 8);
  // 16 segments and 8 rings need one more vertex each way, as the seam column is stored twice: 17
  // * 9 = 153 vertices. Each of the 16 * 8 cells has two triangles, or 6 indices.
  EXPECT_EQ(sphere->vertices().size(), 17u * 9u);
  EXPECT_EQ(sphere->triangles().size(), 16u * 8u * 6u);
  // Plain auto makes a copy here, so the original normals survive the recalculation on the next
  // line.
  const auto given = sphere->normals();
  sphere->RecalculateNormals();
  // Pole vertices only touch degenerate triangles; skip the two pole rows.
  for (size_t i = 17; i + 17 < sphere->vertices().size(); ++i) {
    const glm::vec3 inward = -glm::normalize(sphere->vertices()[i]);
    // The supplied normals may be off by about 8 degrees. Recalculated ones come from flat faces,
    // and seam vertices touch faces on one side only, so they are allowed about 26.
    EXPECT_GT(glm::dot(given[i], inward), 0.99f) << i;
    EXPECT_GT(glm::dot(sphere->normals()[i], inward), 0.9f) << i;
  }
}

class MeshGpu : public SceneTest {};

TEST_F(MeshGpu, ChangedVerticesAreDrawnAndInvalidMeshesAreSkipped) {
  // A quad in front of the camera, wound clockwise as seen from it.
  auto quad = KeepMesh(std::make_shared<Mesh>("Quad"));
  quad->SetVertices({{-1, -1, 2}, {1, -1, 2}, {-1, 1, 2}, {1, 1, 2}});
  quad->SetUVs({{0, 0}, {1, 0}, {0, 1}, {1, 1}});
  quad->SetTriangles({2, 3, 0, 3, 1, 0});
  AddRenderer("Quad", quad, BlendMaterial(Keep(SolidTexture({255, 0, 0}))));
  AddCamera("Camera");
  EXPECT_TRUE(Near(Centre(Frame()), Rgb{255, 0, 0}));
  EXPECT_EQ(renderer_->LiveMeshCount(), 1u);

  // The mesh has been drawn already, so this passes only if the new positions replace those on the
  // GPU. At x from 3 to 5 the quad no longer crosses the middle of the view.
  quad->SetVertices({{3, -1, 2}, {5, -1, 2}, {3, 1, 2}, {5, 1, 2}});
  EXPECT_TRUE(Near(Centre(Frame()), kBackground)) << "the moved quad is out of view";

  LogCapture log;
  // The quad goes back into view first, so that only the bad index can explain the empty picture.
  quad->SetVertices({{-1, -1, 2}, {1, -1, 2}, {-1, 1, 2}, {1, 1, 2}});
  // Four vertices allow indices 0 to 3. The 4 makes the whole mesh invalid: it is skipped and
  // logged by name.
  quad->SetTriangles({2, 3, 0, 3, 1, 4});
  EXPECT_TRUE(Near(Centre(Frame()), kBackground));
  EXPECT_TRUE(log.Contains("\"Quad\" is not drawn"));

  // Being skipped is not final: with valid indices the same mesh is drawn again.
  quad->SetTriangles({2, 3, 0, 3, 1, 0});
  EXPECT_TRUE(Near(Centre(Frame()), Rgb{255, 0, 0}));

  // Destroy: no longer drawn, its buffers released at the end of the frame.
  quad->Destroy();
  // Destroy ends the mesh's life in the engine, not that of the C++ object, which the test's
  // pointer still holds and can query.
  EXPECT_FALSE(quad->IsAlive());
  EXPECT_TRUE(Near(Centre(Frame()), kBackground));
  // The buffers are counted only after this flush, so the check does not depend on when the
  // release is carried out.
  renderer_->Flush();
  EXPECT_EQ(renderer_->LiveMeshCount(), 0u);
}

}  // namespace
