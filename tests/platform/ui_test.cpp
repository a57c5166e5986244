/*
 * Drives the UI system and the pointer events on colliders through a real engine with a scripted
 * backend, and checks rectangles, clicks, draw lists and cover reports. A test builds canvases and
 * elements in the scene, pushes input events to the backend, runs frames so the engine takes them
 * in, and then reads back fields, counters or the last draw list. Events take effect only once a
 * frame has run, so the order is push, frame, expect. Rectangles and canvas lookups are also read
 * with no frame in between, so they must answer from the tree as it stands. Pixel numbers outside
 * the aspect tests assume a 1920x1080 screen, where one reference pixel is one screen pixel.
 */
#include <algorithm>
#include <functional>
#include <string>

#include "fixture.h"

namespace platform::test {
namespace {

// The test parameter is the screen size, handed to the engine fixture before anything is built, so
// each aspect gets an engine of its own.
struct UILayout : EngineFixture, ::testing::WithParamInterface<Vec2> {
    UILayout() : EngineFixture(GetParam()) {}
};

TEST_P(UILayout, RightAnchoredElementStaysOnScreenAndKeepsItsShape) {
    Vec2 screen = GetParam();
    auto& canvasObj = scene().CreateObject("Canvas");
    canvasObj.AddComponent<Canvas>();
    auto& panelObj = scene().CreateObject("Panel", &canvasObj);
    auto& panel = panelObj.AddComponent<Image>();
    // Anchors and pivot both sit on the right edge, so the offset of -20 is a margin measured
    // inwards from that edge and the panel grows to the left.
    panel.anchorMin = panel.anchorMax = {1, 0.5f};  // right edge, middle
    panel.pivot = {1, 0.5f};
    panel.sizeDelta = {400, 300};
    panel.anchoredPosition = {-20, 0};
    auto& childObj = scene().CreateObject("Fill", &panelObj);
    auto& child = childObj.AddComponent<Image>();
    child.Stretch();
    engine->Frame();

    // The smaller of the two ratios is the scale, so the panel fits on both axes. At 1440x1080 it
    // is min(0.75, 1) = 0.75: the panel is 300 by 225 and ends at 1440 - 15 = 1425. At 2520x1080
    // it is min(1.31, 1) = 1, so the extra width does not enlarge the panel.
    float s = std::min(screen.x / 1920, screen.y / 1080);
    Rect r = panel.ScreenRect();
    EXPECT_NEAR(r.x + r.w, screen.x - 20 * s, 0.01f);
    EXPECT_GE(r.x, 0);
    EXPECT_NEAR(r.w, 400 * s, 0.01f);
    EXPECT_NEAR(r.h, 300 * s, 0.01f);
    EXPECT_NEAR(r.y + r.h / 2, screen.y / 2, 0.01f);
    // The stretched child must take its parent's scaled rectangle, not the unscaled 400 by 300.
    Rect c = child.ScreenRect();
    EXPECT_NEAR(c.x, r.x, 0.01f);
    EXPECT_NEAR(c.w, r.w, 0.01f);
    // A full-screen panel covers the whole screen at every aspect.
    auto& bg = scene().CreateObject("Bg", &canvasObj).AddComponent<Image>();
    bg.Stretch();
    // No frame has run since this image was created, so its rectangle has to be worked out on
    // request.
    Rect b = bg.ScreenRect();
    EXPECT_NEAR(b.w, screen.x, 0.01f);
    EXPECT_NEAR(b.h, screen.y, 0.01f);
}

// Two 4:3 screens of different size, the 16:9 reference and a wider 21:9 one, so that width limits
// the scale in some runs and height in others.
INSTANTIATE_TEST_SUITE_P(Aspects, UILayout,
                         ::testing::Values(Vec2{1440, 1080}, Vec2{1920, 1080}, Vec2{2520, 1080}, Vec2{800, 600}));

struct UITest : EngineFixture {
    // Anchors at {0, 0} make the position an offset in pixels from the top-left corner. With the
    // pivot left at the centre, {300, 300} gives a button over x 200 to 400 and y 250 to 350. The
    // callback keeps the raw pointer, so the counter must outlive every press.
    Button& MakeButton(GameObject& canvas, Vec2 center, int* clicks) {
        auto& o = scene().CreateObject("Button", &canvas);
        auto& b = o.AddComponent<Button>();
        b.anchorMin = b.anchorMax = {0, 0};
        b.anchoredPosition = center;
        b.sizeDelta = {200, 100};
        b.onClick.push_back([clicks] { ++*clicks; });
        return b;
    }
    // Sends the pointer down and the pointer up at one point in separate frames, so one call
    // advances the engine by two frames and the click can be checked as soon as it returns.
    void Press(Vec2 at) {
        InputEvent e;
        e.type = InputEvent::Type::PointerDown;
        e.position = at;
        backend->Push(e);
        e.type = InputEvent::Type::PointerUp;
        engine->Frame();
        backend->Push(e);
        engine->Frame();
    }
};

TEST_F(UITest, ButtonClickRoutingAndBlockers) {
    auto& canvas = scene().CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    int clicks = 0;
    auto& b = MakeButton(canvas, {300, 300}, &clicks);
    auto& label = scene().CreateObject("Text", &b.gameObject()).AddComponent<Label>();
    label.Stretch();
    label.raycastTarget = true;  // a label inside the button presses the button
    engine->Frame();
    Press({300, 300});
    EXPECT_EQ(clicks, 1);
    // This point lies outside the button, which ends at x 400 and y 350, so the count must stay at
    // 1.
    Press({600, 600});
    EXPECT_EQ(clicks, 1);
    b.interactable = false;
    Press({300, 300});
    // The button is made interactable again before it is hidden, so the next press is refused for
    // being inactive and for no other reason. The single check below covers both refused presses.
    b.interactable = true;
    b.gameObject().SetActive(false);
    Press({300, 300});
    EXPECT_EQ(clicks, 1);
    // The button must be live again here, otherwise the press below would miss it even without the
    // blocker.
    b.gameObject().SetActive(true);
    // A panel of a higher canvas on top catches the press.
    auto& top = scene().CreateObject("Top");
    top.AddComponent<Canvas>().sortOrder = 5;
    auto& blocker = scene().CreateObject("Blocker", &top).AddComponent<Image>();
    blocker.Stretch();
    blocker.raycastTarget = true;
    Press({300, 300});
    EXPECT_EQ(clicks, 1);
    // The point {10, 10} is far from the button, so only the stretched blocker can make this true.
    EXPECT_TRUE(engine->UI().IsOverUI({10, 10}));
}

TEST_F(UITest, SliderDragSetsValue) {
    auto& canvas = scene().CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    auto& s = scene().CreateObject("Slider", &canvas).AddComponent<Slider>();
    s.anchorMin = s.anchorMax = {0, 0};
    // With pivot and anchors at the corner the slider covers x 0 to 1000 and y 0 to 50, so the
    // pointer's x divided by 1000 is the fraction of the range.
    s.pivot = {0, 0};
    s.sizeDelta = {1000, 50};
    s.minValue = 10;
    s.maxValue = 20;
    float reported = 0;
    s.onValueChanged = [&](float v) { reported = v; };
    InputEvent e;
    e.type = InputEvent::Type::PointerDown;
    // A press alone already sets the value: 250 / 1000 = 0.25, and 10 + 0.25 * (20 - 10) = 12.5.
    e.position = {250, 25};
    backend->Push(e);
    engine->Frame();
    EXPECT_FLOAT_EQ(s.value, 12.5f);
    // No pointer up has been sent, so the drag is still on and the slider follows the pointer even
    // though it is now outside the slider on both axes.
    e.type = InputEvent::Type::PointerMove;
    e.position = {5000, 900};  // dragging past the end clamps
    backend->Push(e);
    engine->Frame();
    EXPECT_FLOAT_EQ(s.value, 20);
    // The callback must report the clamped value, the same one the slider stores.
    EXPECT_FLOAT_EQ(reported, 20);
}

// A morale bar: a tap on it changes nothing and reaches the button below.
TEST_F(UITest, TapOnDisplayBarChangesNothing) {
    auto& canvas = scene().CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    int clicks = 0;
    MakeButton(canvas, {300, 300}, &clicks);
    // Created after the button on the same canvas, so it lies on top of it, over x 200 to 400 and
    // y 280 to 320.
    auto& bar = scene().CreateObject("Bar", &canvas).AddComponent<Slider>();
    bar.anchorMin = bar.anchorMax = {0, 0};
    bar.anchoredPosition = {300, 300};
    bar.sizeDelta = {200, 40};
    bar.maxValue = 200;
    bar.value = 47;
    bar.displayOnly = true;
    auto& fill = scene().CreateObject("Fill", &bar.gameObject()).AddComponent<Image>();
    fill.Stretch();
    fill.sprite = "ui/bar_fill";
    fill.raycastTarget = true;  // even a fill that is a raycast target does not catch the press
    bar.fillImage = &fill;
    engine->Frame();
    // Inside both the bar and the button. An ordinary slider would take x 380 as the fraction 0.9
    // and jump to 180, so an unchanged 47 shows that the press had no effect on the bar.
    Press({380, 300});
    EXPECT_EQ(bar.value, 47);
    EXPECT_EQ(clicks, 1);
    const auto& items = backend->LastDrawList().items;
    auto it = std::find_if(items.begin(), items.end(), [](const DrawItem& d) { return d.asset == "ui/bar_fill"; });
    // An assertion that stops the test, because the iterator is dereferenced right after it.
    ASSERT_NE(it, items.end());
    // The drawn width is the bar's width times value over maximum, here 200 * 47 / 200 = 47
    // pixels, although the fill itself is stretched over the whole bar.
    EXPECT_NEAR(it->size.x, bar.ScreenRect().w * 47 / 200, 1e-3f) << "the fill image shows the value";
}

TEST_F(UITest, RunWithoutReadersDrawsNothingButBarsStillTrackTheirValue) {
    // Must be set before the frame, since the frame is what fills the draw list.
    backend->SetDrawListsRead(false);
    auto& canvas = scene().CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    auto& bar = scene().CreateObject("Bar", &canvas).AddComponent<Slider>();
    bar.maxValue = 4;
    bar.value = 1;
    auto& fill = scene().CreateObject("Fill", &bar.gameObject()).AddComponent<Image>();
    fill.sprite = "ui/bar_fill";
    bar.fillImage = &fill;
    engine->Frame();
    EXPECT_TRUE(backend->LastDrawList().items.empty());
    // The fill is updated even when no draw list is made: 1 of 4 gives 0.25. Code that reads the
    // amount can therefore rely on it in runs without drawing.
    EXPECT_FLOAT_EQ(fill.fillAmount, 0.25f);
    backend->SetDrawListsRead(true);
    // Turning the readers back on shows in the next frame, with no need to rebuild the scene.
    engine->Frame();
    EXPECT_FALSE(backend->LastDrawList().items.empty());
}

// The canvas an element remembers follows every change of shape above it.
TEST_F(UITest, ElementFindsItsCanvasAfterTheTreeChanges) {
    auto& a = scene().CreateObject("A");
    auto& ca = a.AddComponent<Canvas>();
    auto& mid = scene().CreateObject("Mid", &a);
    auto& img = scene().CreateObject("I", &mid).AddComponent<Image>();
    // Asking here, before the tree changes, matters: it gives the element an answer to remember,
    // which the steps below must make stale. No frame runs in this test, so each change has to be
    // seen at once.
    EXPECT_EQ(img.GetCanvas(), &ca);
    auto& cm = mid.AddComponent<Canvas>();  // a nearer canvas added later
    EXPECT_EQ(img.GetCanvas(), &cm);
    auto& b = scene().CreateObject("B");
    auto& cb = b.AddComponent<Canvas>();
    img.gameObject().SetParent(&b);
    EXPECT_EQ(img.GetCanvas(), &cb);
    img.gameObject().SetParent(nullptr);
    // At the root there is no canvas above the element, so the remembered one must be dropped
    // rather than kept.
    EXPECT_EQ(img.GetCanvas(), nullptr);
}

// The one-walk placement the draw list reads gives every element exactly what asking it alone
// gives: through plain objects between elements, scaled objects, a canvas inside a canvas, a
// hidden branch and a world canvas.
TEST_F(UITest, PlacedElementsMatchWhatEachElementReports) {
    auto& root = scene().CreateObject("Root");
    root.AddComponent<Canvas>().sortOrder = 2;
    auto& panel = scene().CreateObject("Panel", &root).AddComponent<Image>();
    // Uneven anchors, an off-centre pivot, and different offsets and scales for x and y give each
    // axis its own numbers, so a swapped axis or a missed term changes the rectangle.
    panel.anchorMin = {0.1f, 0.2f};
    panel.anchorMax = {0.7f, 0.9f};
    panel.pivot = {0.3f, 0.6f};
    panel.anchoredPosition = {13, -7};
    panel.sizeDelta = {-40, 25};
    panel.gameObject().localScale = {1.5f, 0.75f, 1};
    auto& plain = scene().CreateObject("Plain", &panel.gameObject());  // no element of its own
    auto& label = scene().CreateObject("Text", &plain).AddComponent<Label>();
    label.text = "x";
    label.anchorMin = {0, 0};
    label.anchorMax = {1, 0.5f};
    label.sizeDelta = {-10, 0};
    auto& inner = scene().CreateObject("Inner", &panel.gameObject());
    // A nested canvas with its own reference size, placed under a scaled element, so the walk has
    // to change canvas partway down the branch.
    inner.AddComponent<Canvas>().referenceSize = {800, 600};
    auto& deep = scene().CreateObject("Deep", &inner).AddComponent<Image>();
    deep.anchorMin = deep.anchorMax = {1, 1};
    deep.sizeDelta = {50, 30};
    auto& hidden = scene().CreateObject("Hidden", &root);
    // Not counted in the first check because its object is inactive. It joins the count when the
    // branch is shown.
    hidden.AddComponent<Image>();
    hidden.SetActive(false);
    auto& world = scene().CreateObject("World");
    world.localPosition = {3, -2, 0};
    world.localScale = {2, 2, 1};
    auto& wc = world.AddComponent<Canvas>();
    wc.mode = Canvas::Mode::World;
    wc.referenceSize = {300, 100};
    auto& count = scene().CreateObject("Count", &world).AddComponent<Label>();
    count.anchorMin = {0.25f, 0};
    count.anchorMax = {1, 0.5f};
    engine->Frame();

    // Compares the walk with the elements' own answers, in order and with exact float equality, so
    // both ways must do the same arithmetic. The second placement call adds the world canvas's
    // elements behind the screen ones in the same vector, and the expected list is joined in that
    // order. Inside the lambda, count is the expected number, not the label declared above.
    auto check = [&](const std::string& what, size_t count) {
        std::vector<UISystem::Placed> placed;
        engine->UI().PlacedScreenElements(placed);
        UISystem::PlacedElementsOf(wc, placed);
        std::vector<UIElement*> expected = engine->UI().ScreenElements();
        for (auto* e : UISystem::ElementsOf(wc)) expected.push_back(e);
        // The sizes are compared before the loop because it indexes both lists with one counter.
        // An assertion here leaves only the lambda, so later changes are still applied and
        // checked.
        ASSERT_EQ(placed.size(), expected.size()) << what;
        ASSERT_EQ(placed.size(), count) << what;
        for (size_t i = 0; i < placed.size(); ++i) {
            const UIElement& e = *placed[i].element;
            EXPECT_EQ(&e, expected[i]) << what;
            const Rect r = e.ScreenRect();
            EXPECT_EQ(placed[i].rect.x, r.x) << what << ": " << e.gameObject().name;
            EXPECT_EQ(placed[i].rect.y, r.y) << what << ": " << e.gameObject().name;
            EXPECT_EQ(placed[i].rect.w, r.w) << what << ": " << e.gameObject().name;
            EXPECT_EQ(placed[i].rect.h, r.h) << what << ": " << e.gameObject().name;
            EXPECT_EQ(placed[i].scale, e.CanvasScale()) << what << ": " << e.gameObject().name;
            EXPECT_EQ(placed[i].canvas, e.GetCanvas()) << what << ": " << e.gameObject().name;
        }
    };
    check("as built", 4);  // panel, label, deep; the world label

    // A canvas keeps the shape of its subtree between frames: every change of shape or of an
    // element's fields shows in the next walk.
    GameObject* added = nullptr;
    // One step of the sequence below: the text shown on failure, the edit, and the number of
    // elements expected afterwards.
    struct Change {
        const char* what;
        std::function<void()> apply;
        size_t count;
    };
    // The steps build on each other and must stay in this order, since each count includes the
    // effect of all earlier steps: 4, 4, 5, 6, 6, 5, 5, 4.
    const std::vector<Change> changes = {
        {"the panel's anchors and scale change", [&] {
             panel.anchorMax = {0.9f, 0.95f};
             panel.gameObject().localScale = {0.5f, 2, 1};
         }, 4},
        {"the world canvas moves", [&] { world.localPosition = {-1, 6, 0}; }, 4},
        {"the hidden branch shows", [&] { hidden.SetActive(true); }, 5},
        {"an element is added", [&] {
             // Starts below the plain object, so that the next step can move it from a screen
             // canvas to the world canvas without changing the total.
             added = &scene().CreateObject("Added", &plain);
             added->AddComponent<Image>().anchoredPosition = {30, 40};
         }, 6},
        {"it moves into the world canvas", [&] { added->SetParent(&world, false); }, 6},
        {"the label is switched off", [&] { label.enabled = false; }, 5},
        {"the plain object goes with the label, switched on again", [&] {
             // Switching the label on adds one and destroying its parent takes it away again, so
             // the count stays at 5. The added image survives because it has already moved to the
             // world canvas. Neither plain nor label may be used after this step.
             label.enabled = true;
             scene().Destroy(plain);
         }, 5},
        {"the inner canvas is hidden", [&] { inner.SetActive(false); }, 4},
    };
    for (const auto& c : changes) {
        c.apply();
        // A frame runs between change and check, so structural edits such as the destroy have been
        // carried out before the walk.
        engine->Frame();
        check(c.what, c.count);
    }
}

TEST_F(UITest, ScaleActsAboutThePivotOnTheWholeSubtree) {
    auto& canvas = scene().CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    auto& box = scene().CreateObject("Box", &canvas).AddComponent<Image>();
    box.anchorMin = box.anchorMax = {0, 0};
    box.pivot = {0, 0};  // top-left corner stays put
    box.anchoredPosition = {100, 100};
    box.sizeDelta = {200, 100};
    auto& icon = scene().CreateObject("Icon", &box.gameObject()).AddComponent<Image>();
    icon.anchorMin = icon.anchorMax = {0.5f, 0.5f};
    icon.sizeDelta = {50, 50};
    // Doubling about the top-left pivot keeps the corner at 100, 100 and makes the box 400 by 200.
    // The icon grows from 50 to 100, and its centre moves to 100 + 400 / 2 = 300.
    box.gameObject().localScale = {2, 2, 1};
    engine->Frame();
    Rect r = box.ScreenRect(), i = icon.ScreenRect();  // 1920x1080: one reference pixel = one pixel
    EXPECT_FLOAT_EQ(r.x, 100);
    EXPECT_FLOAT_EQ(r.y, 100);
    EXPECT_FLOAT_EQ(r.w, 400);
    EXPECT_FLOAT_EQ(r.h, 200);
    EXPECT_FLOAT_EQ(i.w, 100);
    EXPECT_FLOAT_EQ(i.x + i.w / 2, 300) << "the child stays centred in the grown box";
}

TEST_F(UITest, WorldCanvasCentresOnItsObject) {
    auto& o = scene().CreateObject("Income");
    o.localPosition = {5, 2, 0};
    auto& c = o.AddComponent<Canvas>();
    c.mode = Canvas::Mode::World;
    c.referenceSize = {200, 100};
    // The canvas measures 200 * 0.01 = 2 by 100 * 0.01 = 1 world units. Centred on the object at
    // (5, 2), it starts at x = 5 - 1 = 4 and y = 2 - 0.5 = 1.5.
    c.worldUnitsPerPixel = 0.01f;
    auto& l = scene().CreateObject("Text", &o).AddComponent<Label>();
    l.Stretch();
    l.text = "<color=#ff0000>+</color>12";
    // For an element of a world canvas this rectangle is in world units, not in pixels.
    Rect r = l.ScreenRect();
    EXPECT_NEAR(r.x, 4, 1e-4f);
    EXPECT_NEAR(r.y, 1.5f, 1e-4f);
    EXPECT_NEAR(r.w, 2, 1e-4f);
    // The colour tags are markup and must not count as text.
    EXPECT_EQ(l.PlainText(), "+12");
    l.raycastTarget = true;  // world canvases never catch presses
    EXPECT_FALSE(engine->UI().IsOverUI({960, 540}));
}

TEST_F(UITest, DrawListOrdersWorldThenScreen) {
    auto& cam = scene().CreateObject("Camera").AddComponent<Camera>();
    cam.orthoSize = 5;
    auto& late = scene().CreateObject("late").AddComponent<Sprite>();
    late.sprite = "a";
    auto& front = scene().CreateObject("front").AddComponent<Sprite>();
    front.sprite = "b";
    front.order = 3;
    auto& early = scene().CreateObject("early").AddComponent<Sprite>();
    early.sprite = "c";
    auto& off = scene().CreateObject("off").AddComponent<Sprite>();
    off.sprite = "d";
    off.gameObject().localPosition = {100, 0, 0};  // outside the view
    auto& canvas = scene().CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    auto& img = scene().CreateObject("I", &canvas).AddComponent<Image>();
    img.sprite = "ui/panel";
    engine->Frame();
    auto& items = backend->LastDrawList().items;
    // Five things could be drawn, but the sprite at x = 100 is dropped: the view is only about
    // 17.8 units wide. The count is asserted first because the lines below index the list.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].asset, "a");
    // "a" and "c" share the default order, so the one created first is drawn first, and "b"
    // follows with its order of 3. The object names play no part in this.
    EXPECT_EQ(items[1].asset, "c");
    EXPECT_EQ(items[2].asset, "b");
    EXPECT_EQ(items[3].asset, "ui/panel");
    EXPECT_TRUE(items[3].screenSpace);
    (void)late;
    (void)early;
}

// The screenshot text check leaves out what a label lies beneath: a panel that takes the presses
// over it, or a flat dim drawn over the whole of it; its own plate is its frame.
TEST_F(UITest, TextFrameNamesThePlateAndWhatLiesOverTheLabel) {
    // One cover over the label: whether it takes presses, how opaque it is, whether it is created
    // before the plate, and the name the report should give as covering.
    struct Case {
        const char* name;
        bool takesPresses;
        float alpha;
        bool drawnFirst;
        const char* coveredBy;
    };
    const Case cases[] = {
        {"a veil taking presses", true, 0.6f, false, "Over"},
        {"a dim letting presses through", false, 0.45f, false, "Over"},
        {"a faint tint", false, 0.1f, false, ""},
        {"a dim drawn before the label", false, 0.45f, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each case, so that the cover of an earlier case cannot lie over this
        // label.
        engine->NewScene("Frame");
        auto& canvas = scene().CreateObject("Canvas");
        canvas.AddComponent<Canvas>();
        // A lambda because creation order among siblings decides what is drawn on top: called
        // before the plate it lies beneath the label, called after it lies above.
        auto make_over = [&] {
            auto& over = scene().CreateObject("Over", &canvas).AddComponent<Image>();
            over.Stretch();
            over.color = {0, 0, 0, c.alpha};
            over.raycastTarget = c.takesPresses;
        };
        if (c.drawnFirst) make_over();
        auto& plate = scene().CreateObject("Plate", &canvas).AddComponent<Image>();
        plate.sprite = "ui/panel";
        // Larger than the label's 200 by 60, so a reported width of 400 shows that the frame is
        // the plate's rectangle and not the label's own.
        plate.sizeDelta = {400, 200};
        auto& text = scene().CreateObject("Text", &plate.gameObject()).AddComponent<Label>();
        text.text = "Pause";
        text.sizeDelta = {200, 60};
        if (!c.drawnFirst) make_over();
        engine->Frame();
        const auto frame = engine->TextFrameOf(text.gameObject().Id());
        ASSERT_TRUE(frame.has_value());
        EXPECT_EQ(frame->name, "Plate");
        EXPECT_EQ(frame->rect.w, 400);
        EXPECT_EQ(frame->coveredBy, c.coveredBy);
    }
}

// Pointer events on colliders.
struct PointerTest : UITest {
    // The journal shared by all recorders of a test, with entries such as "low.Enter" in the order
    // they happened.
    std::vector<std::string> j;
    Camera* cam = nullptr;
    void SetUp() override {
        cam = &scene().CreateObject("Camera").AddComponent<Camera>();
        cam->orthoSize = 5;  // 1080 px = 10 units: 108 px per unit, centre (960, 540)
    }
    // The collider is 2 by 2 units around the object, which is 108 pixels to each side of its
    // centre. The sprite's order settles which of two overlapping targets gets the event.
    GameObject& Target(const std::string& name, Vec3 at, int order) {
        auto& o = scene().CreateObject(name);
        o.localPosition = at;
        o.AddComponent<BoxCollider2D>().size = {2, 2};
        o.AddComponent<Sprite>().order = order;
        o.AddComponent<Recorder>(&j, name);
        return o;
    }
    void MoveTo(Vec2 px) {
        InputEvent e;
        e.type = InputEvent::Type::PointerMove;
        e.position = px;
        backend->Push(e);
        engine->Frame();
    }
};

TEST_F(PointerTest, EnterExitDownGoToTopmostColliderNotThroughUI) {
    Target("low", {0, 0, 0}, 0);
    Target("high", {0.5f, 0, 0}, 2);
    Frames(1);
    // Drops whatever was recorded while the targets started up, so the comparison below holds
    // pointer events only.
    j.clear();
    MoveTo({960 - 108, 540});  // over "low" only
    MoveTo({960 + 54, 540});   // both: "high" draws on top
    Press({960 + 54, 540});
    // "high" spans x -0.5 to 1.5 and the second point is at x = 0.5, inside both targets. The
    // press at that same point adds only a Down, as the pointer has already entered.
    EXPECT_EQ(j, (std::vector<std::string>{"low.Enter", "low.Exit", "high.Enter", "high.Down"}));
    j.clear();
    auto& canvas = scene().CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    auto& panel = scene().CreateObject("Panel", &canvas).AddComponent<Image>();
    panel.Stretch();
    panel.raycastTarget = true;
    // The panel now lies between pointer and collider, so the hovered target gets an Exit and no
    // Down.
    Press({960 + 54, 540});
    EXPECT_EQ(j, (std::vector<std::string>{"high.Exit"}));
}

TEST_F(PointerTest, TouchOnlyPointerLeavesWhenLifted) {
    Target("t", {0, 0, 0}, 0);
    Frames(1);
    j.clear();
    InputEvent e;
    e.type = InputEvent::Type::TouchDown;
    e.position = {960, 540};
    e.fingerId = 3;
    backend->Push(e);
    engine->Frame();
    // The same event is sent again with finger and position unchanged, so it lifts the finger that
    // went down.
    e.type = InputEvent::Type::TouchUp;
    backend->Push(e);
    Frames(2);
    // With the finger gone nothing hovers any more, so the target must get an Exit although the
    // position never changed.
    EXPECT_EQ(j, (std::vector<std::string>{"t.Enter", "t.Down", "t.Exit"}));
}

TEST_F(PointerTest, CameraMapping) {
    cam->gameObject().localPosition = {10, 20, -10};
    // At 108 pixels per unit this is one unit right and two down from the centre. Screen y grows
    // downwards and world y upwards, so the result is (10 + 1, 20 - 2).
    Vec2 w = cam->ScreenToWorld({960 + 108, 540 + 216});
    EXPECT_NEAR(w.x, 11, 1e-4f);
    EXPECT_NEAR(w.y, 18, 1e-4f);
    Vec2 s = cam->WorldToScreen(w);
    EXPECT_NEAR(s.x, 1068, 1e-3f);
    EXPECT_NEAR(s.y, 756, 1e-3f);
    Rect v = cam->ViewRect();
    EXPECT_NEAR(v.w, 10 * 1920.0f / 1080, 1e-4f);
    // The view's y is its lower edge: 20 - 5 = 15.
    EXPECT_NEAR(v.y, 15, 1e-4f);
}

}  // namespace
}  // namespace platform::test
