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

// Each test gets a new runtime with in-memory preferences and an empty active scene. A test
// changes that scene, calls build() and reads f, which then holds the scene as it was at that
// call; later changes show only after another build.
struct Frame : ::testing::Test {
  sg::Runtime rt{sg::PrefsStore::inMemory()};
  sg::Font font;
  // Only "button_down" has a colour here, so any other texture name, such as "car0" below, stands
  // for a texture without one.
  sg::Looks textures{{{"button_down", {0.5f, 0.5f, 0.5f}}}, {}};
  sg::FrameData f;

  // The font and the scene have to be ready before the first build(): buildFrame takes the font,
  // and scene() dereferences the active scene. A failed ASSERT here keeps the test body from
  // running.
  void SetUp() override {
    rt.log().setEcho(false);
    std::string error;
    ASSERT_TRUE(font.load(error)) << error;
    rt.scenes().registerScene("S", [](sg::Scene&) {});
    ASSERT_TRUE(rt.scenes().loadNow("S"));
  }
  sg::Scene& scene() { return *rt.scenes().activeScene(); }
  // Screen size and time are fixed at 1280x720 and 0.25. Tests about things that change with time
  // call buildFrame themselves with a time of their own.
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
  // Each row's object is destroyed at the end of its turn, so f.meshes holds this row's shape or
  // nothing, and index 0 can't be a leftover of an earlier row.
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
    // This has to be an ASSERT, since meshes[0] is read next and an empty list would be read out
    // of bounds.
    ASSERT_EQ(static_cast<int>(f.meshes.size()), r.shapes) << r.what;
    if (r.shapes) {
      const sg::MeshDraw& d = f.meshes[0];
      EXPECT_EQ(d.mesh, std::string(r.mesh) == "Sphere" ? sg::kMeshSphere : sg::kMeshCube) << r.what;
      // Green alone tells the two sources apart: 0.25 comes from the renderer's colour, 0.62 is
      // the grey of a collider shown without a renderer.
      EXPECT_FLOAT_EQ(d.color.g, r.renderer ? 0.25f : 0.62f) << r.what;
      // A shape is sized by the object's scale; a collider by its own size (1 here).
      EXPECT_FLOAT_EQ(d.model.at(1, 1), std::string(r.mesh) == "Sphere" ? 3.0f : 1.0f) << r.what;
    }
    scene().destroyNow(*o);
  }
}

// Unlike the objects of the table above, this one has no collider, so its box can take its size
// from nothing but the object's scale.
TEST_F(Frame, TexturesColourRenderersAndADisplayModelIsABox) {
  sg::GameObject* model = scene().createObject("Car0");
  model->transform().setLocalScale({2, 1, 4});
  auto* r = model->addComponent<sg::Renderer>();
  r->mainTexture = "car0";  // a name without a colour: the renderer's own
  build();
  ASSERT_EQ(f.meshes.size(), 1u);
  EXPECT_EQ(f.meshes[0].mesh, sg::kMeshCube);
  EXPECT_FLOAT_EQ(f.meshes[0].model.at(2, 2), 4.0f);
  EXPECT_FLOAT_EQ(f.meshes[0].color.r, 1.0f);
  r->mesh = "Car";  // the built-in display car: body, cabin and four tyres
  build();
  ASSERT_EQ(f.meshes.size(), 6u);
  EXPECT_EQ(f.meshes[5].mesh, sg::kMeshWheel);
  EXPECT_FLOAT_EQ(f.meshes[0].model.at(2, 2), 16.0f) << "4 m long at scale 4";
  // Without a mesh name the model is a single box again, so meshes[0] is the whole model and not
  // the car's body.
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
  // The collider has no renderer, yet it gives a mesh of its own. The camera and the particle
  // system add none, so the count below stays at 1.
  scene().createObject("Wheel")->addComponent<sg::WheelCollider>()->setRadius(0.5f);
  auto* ps = scene().createObject("Exhaust")->addComponent<sg::ParticleSystem>();
  build();
  EXPECT_TRUE(f.hasCamera);
  EXPECT_FLOAT_EQ(f.fieldOfView, 75);
  EXPECT_FLOAT_EQ(f.eye.y, 2);
  ASSERT_EQ(f.meshes.size(), 1u) << "a tyre on its spoked rim";
  EXPECT_EQ(f.meshes[0].mesh, sg::kMeshWheel);
  EXPECT_FLOAT_EQ(f.meshes[0].model.at(1, 1), 1.0f) << "the tyre's diameter";
  EXPECT_FALSE(f.particles.empty()) << "plays on awake";
  // The time stays at 0.25 for the next build, so the puffs vanish because of the switch and not
  // because they aged. Puffs already in the air are not kept either.
  ps->setEmission(false);
  build();
  EXPECT_TRUE(f.particles.empty());
}

// Vertices lie in f.ui in drawing order, six for each plain rectangle (two triangles). The test
// depends on that order when it uses fixed indexes such as 6.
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
  // The bar is centred on x 640 and runs from 540 to 740. A fill of 0.25 keeps 50 of its 200
  // pixels from the left, so the rightmost vertex is at 590.
  EXPECT_FLOAT_EQ(right, 640 - 100 + 50) << "a quarter of 200 pixels";
  // An unlabelled button shows its name over its fill; a panel over both comes after them.
  auto* play = scene().createObject("Play")->addComponent<sg::Button>();
  build();
  // The bar takes vertices 0 to 5, so index 6 is the first vertex of the button's face. The value
  // is copied because the next build overwrites f.
  const float released = f.ui[6].color.r;
  play->setPressed(true);
  build();
  EXPECT_LT(f.ui[6].color.r, released * 0.8f) << "held down, drawn darker";
  play->setPressed(false);
  sg::GameObject* panel = scene().createObject("Panel");
  auto* rt2 = panel->addComponent<sg::RectTransform>();
  // Anchors from 0 to 1 with zero offsets stretch the panel over the whole screen, so it overlaps
  // both the bar and the button.
  rt2->anchorMin = {0, 0, 0};
  rt2->anchorMax = {1, 1, 0};
  rt2->offsetMin = rt2->offsetMax = {0, 0, 0};
  panel->addComponent<sg::Image>()->alpha = 0.5f;
  build();
  // Opaque fills draw without blending, in runs of their own, still in order.
  struct Run {
    std::size_t count;
    bool glyphs, opaque;
    const char* what;
  };
  // A new run starts when the kind of drawing changes. The button's face and the panel are both
  // blended fills, but joining them would draw the panel under the label, so the glyph run has to
  // stay between them. Four letters of six vertices make 24.
  const Run want[] = {{6, false, true, "the bar"},
                      {6, false, false, "the button's face, a little see-through"},
                      {24, true, false, "P, l, a, y"},
                      {6, false, false, "the half see-through panel over the label"}};
  // The loop indexes uiRuns by the length of want, so a differing number of runs has to stop the
  // test here.
  ASSERT_EQ(f.uiRuns.size(), std::size(want));
  for (std::size_t k = 0; k < std::size(want); ++k) {
    EXPECT_EQ(f.uiRuns[k].count, want[k].count) << want[k].what;
    EXPECT_EQ(f.uiRuns[k].glyphs, want[k].glyphs) << want[k].what;
    EXPECT_EQ(f.uiRuns[k].opaque, want[k].opaque) << want[k].what;
  }
}

TEST_F(Frame, ALighterQualityDrawsButtonsWithoutShadowAndBand) {
  sg::GameObject* b = scene().createObject("Go");
  auto* rect = b->addComponent<sg::RectTransform>();
  rect->offsetMin = {-100, -40, 0};
  rect->offsetMax = {100, 40, 0};
  b->addComponent<sg::Button>();
  b->addComponent<sg::Image>()->cornerRadius = 12;
  // Counts the vertices of blended fills only. Glyph runs are left out because the label isn't
  // opaque either and would keep the count above zero at the lighter quality.
  const auto seeThrough = [&] {
    std::size_t n = 0;
    for (const sg::UiRun& r : f.uiRuns) n += !r.glyphs && !r.opaque ? r.count : 0;
    return n;
  };
  build();
  // Kept before the second build, which writes into the same f.
  const std::size_t full = f.ui.size();
  EXPECT_GT(seeThrough(), 0u) << "the soft shadow and the light band";
  sg::DrawQuality lite;
  lite.buttonDetail = false;
  // Scene, size and time are the same as in build(); only the quality differs, so any drop in
  // vertices comes from buttonDetail.
  sg::buildFrame(rt.scenes(), font, textures, 1280, 720, 0.25f, f, lite);
  EXPECT_EQ(seeThrough(), 0u);
  EXPECT_LT(f.ui.size(), full);
  EXPECT_GT(f.ui.size(), 0u) << "the lip and the face stay";
}

// shadowsOnto picks the blobs that matter for one shape's box and returns how many it found.
// Position, height and duplicates each decide in one of the rows below.
TEST(Shadows, OnlyThoseThatReachAShapeAreGivenToIt) {
  const std::vector<sg::ShadowBlob> blobs = {{{0, 1, 0}, 1.5f},
                                             {{0, 1, 0}, 1.5f} /* a hidden twin parked on the same spot */,
                                             {{40, 1, 0}, 1.5f},
                                             {{0, 30, 0}, 1.5f} /* too high above the ground */,
                                             {{3, -2, 0}, 1.5f} /* under it */};
  // Each shadow takes four floats, its centre and then its radius, so the buffer has to hold four
  // times kMaxShadows.
  float out[4 * sg::FrameData::kMaxShadows] = {};
  struct Row {
    sg::Vector3 lo, hi;
    int count;
    const char* what;
  };
  // The first row keeps one of five: the twin counts once, the blob at x 40 is beyond the edge at
  // 10, and those at heights 30 and -2 are too high or below. The second row's ground reaches x 50
  // and so gains the one at 40. The last shape begins at x 2.5, farther out than the radius of
  // 1.5, and still counts, so a patch reaches beyond its radius.
  const Row rows[] = {{{-10, -0.5f, -10}, {10, 0.0f, 10}, 1, "the ground under the car, once"},
                      {{-50, -0.5f, -10}, {50, 0.0f, 10}, 2, "a wide ground under both cars"},
                      {{-5, 0, 30}, {5, 10, 31}, 0, "a wall far behind"},
                      {{2.5f, 0.8f, -0.5f}, {3.5f, 1.2f, 0.5f}, 1, "a shape beside the car, in its patch"}};
  for (const Row& r : rows) {
    EXPECT_EQ(sg::shadowsOnto(blobs, r.lo, r.hi, out), r.count) << r.what;
  }
  // The buffer still holds the last row's result. An x of 0 shows that the shape got the car's
  // shadow and not the blob at x 3 lying beneath it.
  EXPECT_EQ(out[0], 0.0f);
  EXPECT_EQ(out[3], 1.5f);
  sg::Vector3 lo, hi;
  // The unit cube becomes 2 by 4 by 6, and the quarter turn about y swaps its x and z extents.
  // Around the centre (1, 2, 3) the half sizes are then 3, 2 and 1, which gives a low x of -2, a
  // high y of 4 and a high z of 4.
  sg::worldBox(sg::Mat4::pose({1, 2, 3}, sg::Quaternion::fromEuler(0, 90, 0), {2, 4, 6}), {-0.5f, -0.5f, -0.5f},
               {0.5f, 0.5f, 0.5f}, lo, hi);
  EXPECT_NEAR(lo.x, 1 - 3, 1e-4f) << "turned a quarter: its length lies across";
  EXPECT_NEAR(hi.y, 2 + 2, 1e-4f);
  EXPECT_NEAR(hi.z, 3 + 1, 1e-4f);
}

}  // namespace

namespace {

TEST_F(Frame, AShakeMovesTheEyeAndAFlashCoversTheScreenOnlyForAWhile) {
  sg::GameObject* cam = scene().createObject("Main Camera");
  cam->setTag("MainCamera");
  cam->addComponent<sg::Camera>();
  cam->transform().setPosition({1, 2, 3});
  auto* fx = cam->addComponent<sg::ViewEffects>();
  // Both effects start at 0.2, so the frame at 0.3 is 0.1 into them and the one at 1.5 is 1.3 past
  // their start.
  fx->shakenAt = fx->flashedAt = 0.2f;
  // Looks for three vertices in a row that reach the left, right and far y edges, as a triangle of
  // a full-screen fill does. Writing k + 2 < size() keeps an empty list from wrapping the unsigned
  // size below zero.
  const auto covers = [&] {
    for (std::size_t k = 0; k + 2 < f.ui.size(); ++k)
      if (f.ui[k].x <= 0 && f.ui[k + 1].x >= 1280 && f.ui[k + 2].y >= 720) return true;
    return false;
  };
  sg::buildFrame(rt.scenes(), font, textures, 1280, 720, 0.3f, f);
  EXPECT_GT((f.eye - sg::Vector3{1, 2, 3}).magnitude(), 1e-3f) << "shaken";
  EXPECT_TRUE(covers()) << "flashed";
  sg::buildFrame(rt.scenes(), font, textures, 1280, 720, 1.5f, f);
  // The comparison is exact, so the shake has to end at no offset at all and not merely fade to a
  // small one.
  EXPECT_EQ(f.eye, (sg::Vector3{1, 2, 3})) << "the shake has died away";
  EXPECT_FALSE(covers());
  EXPECT_EQ(cam->transform().position(), (sg::Vector3{1, 2, 3})) << "the camera itself never moved";
}

TEST_F(Frame, ShadowsComeEvenFromHiddenRenderersAndABurstLivesOnce) {
  sg::GameObject* cam = scene().createObject("Main Camera");
  cam->setTag("MainCamera");
  cam->addComponent<sg::Camera>();
  auto* body = scene().createObject("Car")->addComponent<sg::Renderer>();
  body->visible = false;
  // The value is the shadow's width: 3.0 gives a blob of radius 1.5.
  body->shadow = 3.0f;
  auto* burst = scene().createObject("Sparks")->addComponent<sg::ParticleSystem>();
  burst->loop = false;
  burst->lifetime = 0.5f;
  burst->style = "sparkle";
  // The burst doesn't loop and lives 0.5, so it shows at 0.2 and is gone at 0.8.
  burst->play();  // at game time 0
  sg::buildFrame(rt.scenes(), font, textures, 1280, 720, 0.2f, f);
  EXPECT_TRUE(f.meshes.empty());
  ASSERT_EQ(f.shadows.size(), 1u);
  EXPECT_FLOAT_EQ(f.shadows[0].radius, 1.5f);
  ASSERT_FALSE(f.particles.empty());
  EXPECT_EQ(f.particles[0].style, sg::kSparkle);
  sg::buildFrame(rt.scenes(), font, textures, 1280, 720, 0.8f, f);
  EXPECT_TRUE(f.particles.empty()) << "the burst is over";
}

TEST_F(Frame, LibraryMeshesWearTheirOwnColoursAndMaterialsGoByName) {
  sg::MeshAsset box;
  std::string error;
  // In this text "c" sets the colour for what follows, "v" adds a vertex, and "f" joins vertices
  // by index, counted from 0.
  ASSERT_TRUE(sg::MeshLibrary::parse("c 1 0 0\nv 0 0 0\nv 0 0 1\nv 1 0 1\nf 0 1 2\n", "box", box, error)) << error;
  textures.meshes.add("box", box);
  auto* r = scene().createObject("Model")->addComponent<sg::Renderer>();
  r->mesh = "box";
  build();
  ASSERT_EQ(f.meshes.size(), 1u);
  // Library meshes are numbered after the built-in ones in the order they were added, so the first
  // one gets kBuiltinMeshCount itself.
  EXPECT_EQ(f.meshes[0].mesh, sg::kBuiltinMeshCount + 0);
  // The renderer names no material here; a library mesh then counts as vehicle paint.
  EXPECT_EQ(f.meshes[0].material, sg::kMatVehicle);
  r->mesh = "Cube";
  r->material = "asphalt";
  build();
  EXPECT_EQ(f.meshes[0].material, sg::kMatAsphalt);
  r->material = "marble";  // unknown: plain
  build();
  EXPECT_EQ(f.meshes[0].material, sg::kMatPlain);
}

// A mesh file's faults are named by file and line; a good quad gives two triangles facing up.
TEST(MeshFile, ReadsFacesAndNamesEachFault) {
  sg::MeshAsset m;
  std::string error;
  ASSERT_TRUE(sg::MeshLibrary::parse("# a quad\nc 0.5 0.5 0.5 1\nv 0 0 0\nv 0 0 1\nv 1 0 1\nv 1 0 0\nf 0 1 2 3\n",
                                     "quad", m, error))
      << error;
  // The quad is split into two triangles that share no vertices, hence 2 x 3 = 6. The order of the
  // corners decides the normal: the edges (0, 0, 1) and (1, 0, 1) from the first corner have the
  // cross product (0, 1, 0).
  ASSERT_EQ(m.vertices.size(), 6u * sg::kMeshVertexFloats);
  EXPECT_FLOAT_EQ(m.vertices[4], 1.0f) << "normal up";
  // Gloss is the optional fourth number of the "c" line, 1 here.
  EXPECT_FLOAT_EQ(m.vertices[9], 1.0f) << "gloss";
  // Each message is only searched for within the error. "m" is the name passed to parse and the
  // number is the line, so the bad index in the third line reads "m:3". A number too large to
  // hold, 1e999, is refused like text.
  const struct {
    const char* text;
    const char* message;
  } bad[] = {
      {"v 0 0 0\nv 1 0 0\nf 0 1 5\n", "m:3: face index 5"}, {"v 0 0 x\n", "m:1: \"x\" is not a number"},
      {"c 2 0 0\n", "m:1: colour values go from 0 to 1"},   {"q 1 2 3\n", "m:1: unknown statement \"q\""},
      {"v 0 0 0\nv 1 0 0\n", "a mesh without faces"},       {"v 0 0 1e999\n", "not a number"},
  };
  for (const auto& b : bad) {
    // Cleared so that a message left by the row before can't satisfy this one.
    error.clear();
    EXPECT_FALSE(sg::MeshLibrary::parse(b.text, "m", m, error)) << b.text;
    EXPECT_NE(error.find(b.message), std::string::npos) << error;
  }
}

}  // namespace
