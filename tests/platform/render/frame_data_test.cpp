// What a frame holds, before any GL: which objects show as which shapes, puffs, the camera, and
// the 2D layer's fills and glyphs in their runs.
#include "platform/render/frame_data.h"

#include <gtest/gtest.h>

#include "platform/core/scene.h"
#include "platform/physics/physics_components.h"
#include "platform/prefs/prefs_store.h"
#include "platform/render/font.h"
#include "platform/runtime/runtime.h"
#include "platform/scene3d/components.h"
#include "platform/ui/widgets.h"

namespace {

struct Frame : ::testing::Test {
  sg::Runtime rt{sg::PrefsStore::inMemory()};
  sg::Font font;
  sg::TextureColors textures{{"button_down", {0.5f, 0.5f, 0.5f}}};
  sg::FrameData f;

  void SetUp() override {
    rt.log().setEcho(false);
    std::string error;
    ASSERT_TRUE(font.load(error)) << error;
    rt.scenes().registerScene("S", [](sg::Scene&) {});
    ASSERT_TRUE(rt.scenes().loadNow("S"));
  }
  sg::Scene& scene() { return *rt.scenes().activeScene(); }
  void build() { sg::buildFrame(rt.scenes(), font, textures, 1280, 720, 0.25f, f); }
  sg::GameObject* boxObject(const char* name, bool trigger) {
    sg::GameObject* o = scene().createObject(name);
    o->addComponent<sg::BoxCollider>()->setTrigger(trigger);
    return o;
  }
};

TEST_F(Frame, ObjectsShowAsTheirCollidersOrTheirRenderersShape) {
  struct Row {
    const char* what;
    bool trigger;
    bool renderer;
    const char* mesh;
    bool visible;
    int shapes;  // what the frame holds for it
  } rows[] = {
      {"solid collider, no renderer: plain grey", false, false, "", true, 1},
      {"sensor, no renderer: invisible", true, false, "", true, 0},
      {"sensor with a renderer: shown", true, true, "", true, 1},
      {"renderer with a shape: the shape", false, true, "Sphere", true, 1},
      {"hidden renderer: nothing", false, true, "", false, 0},
  };
  for (const Row& r : rows) {
    sg::GameObject* o = boxObject(r.what, r.trigger);
    o->transform().setLocalScale({2, 3, 4});
    if (r.renderer) {
      auto* ren = o->addComponent<sg::Renderer>();
      ren->mesh = r.mesh;
      ren->visible = r.visible;
      ren->color = {0.5f, 0.25f, 1};
    }
    build();
    ASSERT_EQ(static_cast<int>(f.meshes.size()), r.shapes) << r.what;
    if (r.shapes) {
      const sg::MeshDraw& d = f.meshes[0];
      EXPECT_EQ(d.builtin, std::string(r.mesh) == "Sphere" ? sg::kMeshSphere : sg::kMeshCube) << r.what;
      EXPECT_FLOAT_EQ(d.color.g, r.renderer ? 0.25f : 0.62f) << r.what;
      // A shape is sized by the object's scale; a collider by its own size (1 here).
      EXPECT_FLOAT_EQ(d.model.at(1, 1), std::string(r.mesh) == "Sphere" ? 3.0f : 1.0f) << r.what;
    }
    scene().destroyNow(*o);
  }
}

TEST_F(Frame, TexturesColourRenderersAndADisplayModelIsABox) {
  sg::GameObject* model = scene().createObject("Car0");
  model->transform().setLocalScale({2, 1, 4});
  auto* r = model->addComponent<sg::Renderer>();
  r->mainTexture = "car0";  // a name without a colour: the renderer's own
  build();
  ASSERT_EQ(f.meshes.size(), 1u);
  EXPECT_EQ(f.meshes[0].builtin, sg::kMeshCube);
  EXPECT_FLOAT_EQ(f.meshes[0].model.at(2, 2), 4.0f);
  EXPECT_FLOAT_EQ(f.meshes[0].color.r, 1.0f);
  r->mesh = "Car";  // the built-in display car: body, cabin and four tyres
  build();
  ASSERT_EQ(f.meshes.size(), 6u);
  EXPECT_EQ(f.meshes[5].builtin, sg::kMeshCylinder);
  EXPECT_FLOAT_EQ(f.meshes[0].model.at(2, 2), 16.0f) << "4 m long at scale 4";
  r->mesh.clear();
  // A 3D button's texture swap to its pressed look shows.
  r->mainTexture = "button_down";
  build();
  EXPECT_FLOAT_EQ(f.meshes[0].color.r, 0.5f);
}

TEST_F(Frame, CameraWheelsAndPuffs) {
  build();
  EXPECT_FALSE(f.hasCamera) << "a menu without a camera";
  sg::GameObject* cam = scene().createObject("Main Camera");
  cam->setTag("MainCamera");
  cam->addComponent<sg::Camera>()->fieldOfView = 75;
  cam->transform().setPosition({1, 2, 3});
  scene().createObject("Wheel")->addComponent<sg::WheelCollider>()->setRadius(0.5f);
  auto* ps = scene().createObject("Exhaust")->addComponent<sg::ParticleSystem>();
  build();
  EXPECT_TRUE(f.hasCamera);
  EXPECT_FLOAT_EQ(f.fieldOfView, 75);
  EXPECT_FLOAT_EQ(f.eye.y, 2);
  ASSERT_EQ(f.meshes.size(), 2u) << "a tyre and its hub";
  EXPECT_EQ(f.meshes[0].builtin, sg::kMeshCylinder);
  EXPECT_FLOAT_EQ(f.meshes[0].model.at(1, 1), 1.0f) << "the tyre's diameter";
  EXPECT_FALSE(f.particles.empty()) << "plays on awake";
  ps->setEmission(false);
  build();
  EXPECT_TRUE(f.particles.empty());
}

TEST_F(Frame, TheTwoDLayerKeepsOverlapsInOrder) {
  sg::GameObject* bar = scene().createObject("Bar");
  auto* rt1 = bar->addComponent<sg::RectTransform>();
  rt1->offsetMin = {-100, -10, 0};
  rt1->offsetMax = {100, 10, 0};
  bar->addComponent<sg::Image>()->setFillAmount(0.25f);
  build();
  ASSERT_EQ(f.ui.size(), 6u);
  float right = 0;
  for (const sg::UiVertex& v : f.ui) right = std::max(right, v.x);
  EXPECT_FLOAT_EQ(right, 640 - 100 + 50) << "a quarter of 200 pixels";
  // An unlabelled button shows its name over its fill; a panel over both comes after them.
  auto* play = scene().createObject("Play")->addComponent<sg::Button>();
  build();
  const float released = f.ui[6].color.r;
  play->setPressed(true);
  build();
  EXPECT_LT(f.ui[6].color.r, released * 0.8f) << "held down, drawn darker";
  play->setPressed(false);
  sg::GameObject* panel = scene().createObject("Panel");
  auto* rt2 = panel->addComponent<sg::RectTransform>();
  rt2->anchorMin = {0, 0, 0};
  rt2->anchorMax = {1, 1, 0};
  rt2->offsetMin = rt2->offsetMax = {0, 0, 0};
  panel->addComponent<sg::Image>()->alpha = 0.5f;
  build();
  ASSERT_EQ(f.uiRuns.size(), 3u);
  EXPECT_FALSE(f.uiRuns[0].glyphs);
  EXPECT_EQ(f.uiRuns[0].count, 12u) << "the bar and the button";
  EXPECT_TRUE(f.uiRuns[1].glyphs);
  EXPECT_EQ(f.uiRuns[1].count, 24u) << "P, l, a, y";
  EXPECT_FALSE(f.uiRuns[2].glyphs);
  EXPECT_EQ(f.uiRuns[2].count, 6u) << "the panel over the label";
}

}  // namespace
