/*
 * Plays animation clips and sounds on the headless engine and checks the results after a counted
 * number of frames. The animator tests share a fixture that puts a journal and an Animator on one
 * object; each test edits states and transitions, sets a trigger, advances frames and reads back
 * the journal, positions or labels. Frames last 1/60 s unless a test changes that, so the expected
 * values follow from frame counts. The audio tests drive the device directly with time steps, or
 * through an AudioSource in a scene.
 */
#include <algorithm>
#include <cstdio>
#include <fstream>

#include "fixture.h"
#include "platform/animation.h"
#include "platform/render.h"

namespace platform::test {
namespace {

TEST(Curve, LinearAndClamped) {
    // Keys are time and value. Time 2 lies halfway between the keys at 1 and 3 and gives 20, while
    // times outside the keys take the nearest end value.
    Curve c{{{0, 0}, {1, 10}, {3, 30}}};
    struct Case { float t, v; };
    for (Case k : {Case{-1, 0}, Case{0, 0}, Case{0.5f, 5}, Case{2, 20}, Case{3, 30}, Case{9, 30}})
        EXPECT_FLOAT_EQ(c.Evaluate(k.t), k.v) << k.t;
    // A curve without keys evaluates to 0.
    EXPECT_FLOAT_EQ(Curve{}.Evaluate(1), 0);
}

// One object with a looping Idle and a half-second Attack. The Recorder writes the clip events
// into j, which the engine's teardown may still write to, so the engine is destroyed before this
// member.
struct AnimatorTest : EngineFixture {
    std::vector<std::string> j;
    Animator* anim = nullptr;
    void SetUp() override {
        auto& o = scene().CreateObject("Unit");
        // A start away from zero shows that clip offsets are added to the object's own position
        // instead of replacing it.
        o.localPosition = {5, 0, 0};
        o.AddComponent<Recorder>(&j, "u");
        anim = &o.AddComponent<Animator>();
        AnimationClip idle, attack;
        idle.name = "Idle";
        idle.loop = true;
        attack.name = "Attack";
        attack.length = 0.5f;
        attack.events = {{0.25f, "Blow"}};
        attack.offsetX = Curve{{{0, 0}, {0.5f, 1}}};
        anim->states = {{"Idle", idle}, {"Attack", attack}};
        // The first transition names no source state, so it can start Attack while Idle plays. The
        // second goes back by itself when the clip is over.
        anim->transitions = {
            {"", "Attack", AnimatorTransition::When::Trigger, "Attack"},
            {"Attack", "Idle", AnimatorTransition::When::ClipEnd, ""},
        };
        anim->entryState = "Idle";
        // One frame settles the animator in its entry state. Clearing the journal afterwards drops
        // the Awake and Start notes, so tests see only what they cause.
        Frames(1);
        j.clear();
    }
};

TEST_F(AnimatorTest, TriggerPlaysClipFiresEventOnceAndReturns) {
    anim->SetTrigger("Attack");
    Frames(1);
    EXPECT_EQ(anim->CurrentState(), "Attack");
    EXPECT_FALSE(anim->IsTriggerSet("Attack"));  // consumed
    Frames(20);  // 0.35 s in: past the blow
    EXPECT_EQ(j, (std::vector<std::string>{"u.Event:Blow"}));
    // After 21 frames the clip is at 0.35 s, where the offset curve gives 0.7 and x is about 5.7.
    EXPECT_GT(anim->gameObject().localPosition.x, 5.5f);
    // 36 frames in all make 0.6 s, past the clip's 0.5 s.
    Frames(15);  // clip over, back to idle and to the object's own position
    EXPECT_EQ(anim->CurrentState(), "Idle");
    EXPECT_NEAR(anim->gameObject().localPosition.x, 5, 1e-4f);
    EXPECT_EQ(j.size(), 1u);
}

TEST_F(AnimatorTest, UnusedTriggerStaysSetUntilReset) {
    // The only transition leaves Attack, but Idle is playing, so nothing uses up the trigger.
    anim->transitions = {{"Attack", "Idle", AnimatorTransition::When::Trigger, "Stop"}};
    anim->SetTrigger("Stop");
    Frames(3);
    EXPECT_TRUE(anim->IsTriggerSet("Stop"));
    anim->ResetTrigger("Stop");
    EXPECT_FALSE(anim->IsTriggerSet("Stop"));
}

TEST_F(AnimatorTest, LoopingEventsFireOncePerPass) {
    anim->states["Idle"].events = {{0.0f, "Step"}, {0.5f, "Half"}};
    anim->SetTrigger("Attack");
    Frames(1);
    // With the ClipEnd transition still there, the animator would leave Attack after the first
    // pass.
    anim->transitions.clear();
    // The state keeps its name and gets the looping clip with its events. It is already one frame
    // in, so the Step at 0 of the first pass is behind it.
    anim->states["Attack"] = anim->states["Idle"];
    Frames(120);  // two seconds of a one-second loop (plus the entry)
    // The 121 frames since entry make about 2.017 s. Half is passed at 0.5 and 1.5, Step at 1.0
    // and 2.0.
    EXPECT_EQ(std::count(j.begin(), j.end(), "u.Event:Half"), 2);
    EXPECT_EQ(std::count(j.begin(), j.end(), "u.Event:Step"), 2);
}

TEST_F(AnimatorTest, ClipEndOfALoopFiresAfterAPass) {
    AnimationClip walk = anim->states["Idle"];
    walk.name = "Walk";
    anim->states["Walk"] = walk;
    anim->transitions = {{"", "Walk", AnimatorTransition::When::Trigger, "Go"},
                         {"Walk", "Idle", AnimatorTransition::When::ClipEnd, ""}};
    anim->SetTrigger("Go");
    // 59 frames fall just short of the one-second pass and 61 are just over it, so neither check
    // depends on rounding at exactly 1 s.
    Frames(59);
    EXPECT_EQ(anim->CurrentState(), "Walk");
    Frames(2);
    EXPECT_EQ(anim->CurrentState(), "Idle");
}

TEST_F(AnimatorTest, LongFrameFiresEveryMomentItPassesInTimeOrder) {
    AnimationClip run;
    run.length = 0.1f;
    run.loop = true;
    run.events = {{0.08f, "B"}, {0.02f, "A"}};  // listed out of time order
    anim->states["Run"] = run;
    anim->transitions = {{"Idle", "Run", AnimatorTransition::When::Trigger, "Run"}};
    anim->SetTrigger("Run");
    // The frame covers 0 to 0.25 s: A at 0.02, B at 0.08, A at 0.12, B at 0.18 and A at 0.22. The
    // next B would come at 0.28.
    backend->SetFrameSeconds(0.25f);  // one frame over two and a half passes
    Frames(1);
    EXPECT_EQ(j, (std::vector<std::string>{"u.Event:A", "u.Event:B", "u.Event:A", "u.Event:B", "u.Event:A"}));
    // For a loop the state time is the time within the current pass: 0.25 less two passes of 0.1.
    EXPECT_NEAR(anim->StateTime(), 0.05f, 1e-4f);
}

TEST_F(AnimatorTest, StateSpeedParameterAndSeveralConditions) {
    using When = AnimatorTransition::When;
    anim->states["Attack"].speedParameter = "AttackSpeed";
    anim->states["Attack"].speed = 0.5f;
    // The trigger and both listed conditions must hold together: Armed true and Rage above 1.
    anim->transitions = {{"Idle", "Attack", When::Trigger, "Attack", 0, {{When::FlagTrue, "Armed"}, {When::FloatGreater, "Rage", 1}}}};
    anim->SetTrigger("Attack");
    anim->SetFloat("Rage", 2);
    Frames(2);
    EXPECT_EQ(anim->CurrentState(), "Idle") << "not armed yet";
    // A transition held back by another condition must not use up its trigger, or arming later
    // would have no effect.
    EXPECT_TRUE(anim->IsTriggerSet("Attack"));
    anim->SetBool("Armed", true);
    anim->SetFloat("AttackSpeed", 4);  // 0.5 x 4: twice the clip's own rate
    Frames(1);
    EXPECT_EQ(anim->CurrentState(), "Attack");
    EXPECT_FALSE(anim->IsTriggerSet("Attack"));
    // The entry frame already advances the clip: 1/60 s x 0.5 x 4 gives 2/60 s.
    EXPECT_NEAR(anim->StateTime(), 2.0f / 60, 1e-4f);
}

// A rig: the arm swings, the hand (a child of the arm) goes round with it, the helmet changes art.
TEST_F(AnimatorTest, ChildTracksMoveRigPartsAndSwitchLabels) {
    GameObject& root = anim->gameObject();
    auto& lib = root.AddComponent<SpriteLibrary>();
    // Entries map a category and label to a sprite path. The resolver on the helmet names the
    // pair, and the track changes only the label.
    lib.entries[{"Helmet", "Iron"}] = "units/helmet_iron";
    lib.entries[{"Helmet", "Gold"}] = "units/helmet_gold";
    auto& arm = scene().CreateObject("arm", &root);
    auto& hand = scene().CreateObject("hand", &arm);
    hand.localPosition = {1, 0, 0};
    auto& helmet = scene().CreateObject("helmet", &root);
    helmet.AddComponent<Sprite>();
    auto& resolver = helmet.AddComponent<SpriteResolver>();
    resolver.category = "Helmet";
    resolver.label = "Iron";
    AnimationClip swing;
    swing.length = 1;
    ChildTrack armTrack{"arm"};
    armTrack.rotation = Curve{{{0, 0}, {1, 180}}};
    // A curve with one key holds its value for the whole clip.
    armTrack.y = Curve{{{0, 0.5f}}};
    ChildTrack helmetTrack{"helmet"};
    // Labels switch in steps: Iron from 0 s, Gold from 0.5 s.
    helmetTrack.labels = {{0, "Iron"}, {0.5f, "Gold"}};
    // The last track names a part the rig doesn't have, which must not disturb the other tracks.
    swing.children = {armTrack, helmetTrack, ChildTrack{"missing/part"}};
    anim->states["Swing"] = swing;
    anim->transitions = {{"Idle", "Swing", AnimatorTransition::When::Trigger, "Swing"}};
    anim->SetTrigger("Swing");
    Frames(1);
    EXPECT_EQ(helmet.GetComponent<Sprite>()->sprite, "units/helmet_iron");
    Frames(29);  // half a second: the arm is at 90 degrees
    EXPECT_NEAR(arm.rotation, 90, 0.5f);
    EXPECT_NEAR(arm.localPosition.y, 0.5f, 1e-5f);
    // Compared relative to the arm because the root stands at x = 5. A quarter turn takes the
    // hand's local (1, 0) to (0, 1).
    Vec3 h = hand.Position(), a = arm.Position();
    EXPECT_NEAR(h.x - a.x, 0, 0.01f);
    EXPECT_NEAR(h.y - a.y, 1, 0.01f);
    EXPECT_EQ(helmet.GetComponent<Sprite>()->sprite, "units/helmet_gold");
    scene().Destroy(arm);  // a part gone mid-clip is skipped
    Frames(2);
}

// Many animators of one kind play one shared definition, each with its own state and values.
TEST_F(AnimatorTest, SharedDefinitionKeepsEachAnimatorsOwnState) {
    AnimatorStates kind;
    AnimationClip idle, attack;
    idle.loop = true;
    attack.length = 0.5f;
    attack.events = {{0.25f, "Blow"}};
    attack.speedParameter = "Rate";
    ChildTrack armTrack{"arm"};
    armTrack.rotation = Curve{{{0, 0}, {0.5f, 90}}};
    attack.children = {armTrack};
    kind.states = {{"Idle", idle}, {"Attack", attack}};
    kind.transitions = {{"", "Attack", AnimatorTransition::When::Trigger, "Attack"},
                        {"Attack", "Idle", AnimatorTransition::When::ClipEnd, ""}};
    kind.entryState = "Idle";
    // Both animators use this one built definition, so whatever differs between them below must be
    // held in the animators themselves.
    const auto definition = AnimatorDefinition::Build(kind);
    Animator* a[2];
    GameObject* arm[2];
    for (int i = 0; i < 2; ++i) {
        auto& o = scene().CreateObject("Soldier" + std::to_string(i));
        o.AddComponent<Recorder>(&j, "s" + std::to_string(i));
        arm[i] = &scene().CreateObject("arm", &o);
        a[i] = &o.AddComponent<Animator>();
        a[i]->UseDefinition(definition);
    }
    Frames(1);
    j.clear();
    EXPECT_EQ(a[0]->Definition(), a[1]->Definition());
    EXPECT_TRUE(a[0]->states.empty()) << "nothing copied into the animator";
    // A handle stands for a parameter name and is used on both animators, so it must not tie
    // itself to the values of either one.
    Animator::Parameter rate{"Rate"}, attackTrigger{"Attack"};
    a[0]->SetFloat(rate, 2);
    a[1]->SetFloat(rate, 1);
    a[0]->SetTrigger(attackTrigger);
    // s0 enters Attack one frame before s1 gets its trigger, so it plays nine frames to the
    // other's eight.
    Frames(1);
    EXPECT_EQ(a[0]->CurrentState(), "Attack");
    EXPECT_EQ(a[1]->CurrentState(), "Idle");
    a[1]->SetTrigger(attackTrigger);  // one handle, the same index in both
    Frames(8);                        // s0 at 0.3 s of its clip (twice the rate), s1 at 0.133 s
    // s1 is still short of the Blow at 0.25 s, so only s0 has fired it.
    EXPECT_EQ(j, (std::vector<std::string>{"s0.Event:Blow"}));
    // The arm turns 90 degrees in 0.5 s, or 180 per second: 0.3 s gives 54 and 0.133 s gives 24.
    EXPECT_NEAR(arm[0]->rotation, 54, 1);
    EXPECT_NEAR(arm[1]->rotation, 24, 1);
    EXPECT_FLOAT_EQ(a[0]->GetFloat("Rate"), 2);
    EXPECT_FALSE(a[0]->IsTriggerSet("Attack"));
}

// An authored animator is rebuilt when its states change; values and handles carry over, and a
// rig part that was renamed or replaced is looked up again.
TEST_F(AnimatorTest, RebuildKeepsValuesAndFindsReplacedParts) {
    // The handle is first used on the old layout and again after the rebuild, when parameters may
    // sit at other indexes.
    Animator::Parameter rage{"Rage"};
    anim->SetFloat(rage, 3);
    anim->SetBool("Armed", true);  // a name no transition reads yet
    GameObject& root = anim->gameObject();
    GameObject& arm = scene().CreateObject("arm", &root);
    AnimationClip swing;
    swing.length = 1;
    swing.loop = true;
    ChildTrack armTrack{"arm"};
    armTrack.rotation = Curve{{{0, 45}}};
    swing.children = {armTrack};
    anim->states["Swing"] = swing;
    // Changes the live transitions directly. The next frame must notice this, rebuild, and find
    // Armed still true from before.
    anim->transitions.push_back({"Idle", "Swing", AnimatorTransition::When::FlagTrue, "Armed"});
    Frames(1);
    EXPECT_EQ(anim->CurrentState(), "Swing");
    EXPECT_FLOAT_EQ(anim->GetFloat("Rage"), 3);
    anim->SetFloat(rage, 5);
    EXPECT_FLOAT_EQ(anim->GetFloat("Rage"), 5) << "the handle follows the rebuilt layout";
    EXPECT_FLOAT_EQ(arm.rotation, 45);
    // Renamed before the new part is created, so just one child is called arm when the track looks
    // for it again.
    arm.name = "oldArm";
    GameObject& newArm = scene().CreateObject("arm", &root);
    Frames(1);
    EXPECT_FLOAT_EQ(newArm.rotation, 45);
    // Any further write by the track would set this back to 45 and show up in the last check.
    arm.rotation = 0;
    scene().Destroy(newArm);
    Frames(2);  // the part gone: skipped, and the renamed one is left alone
    EXPECT_FLOAT_EQ(arm.rotation, 0);
}

TEST_F(AnimatorTest, TracksOnAUserInterfaceElement) {
    auto& canvas = scene().CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    auto& box = scene().CreateObject("Box", &canvas);
    auto& image = box.AddComponent<Image>();
    // Both anchors at one point make sizeDelta the element's full size, so the base width is 100.
    image.anchorMin = image.anchorMax = {0, 0};
    image.anchoredPosition = {500, 500};
    image.sizeDelta = {100, 100};
    auto& pulse = box.AddComponent<Animator>();
    AnimationClip idle, select;
    idle.loop = true;
    select.length = 0.5f;
    // Single-key curves apply in full from the first frame, so one frame after the trigger is
    // enough to check them.
    select.scale = Curve{{{0, 1.5f}}};
    select.offsetX = Curve{{{0, 20}}};
    select.alpha = Curve{{{0, 0.5f}}};
    pulse.states = {{"Idle", idle}, {"Select", select}};
    pulse.transitions = {{"", "Select", AnimatorTransition::When::Trigger, "Select"},
                         {"Select", "Idle", AnimatorTransition::When::ClipEnd, ""}};
    pulse.entryState = "Idle";
    Frames(1);
    pulse.SetTrigger("Select");
    Frames(1);
    Rect r = image.ScreenRect();
    // 100 x 1.5 is 150 wide, and the centre moves from 500 to 520 with the offset.
    EXPECT_FLOAT_EQ(r.w, 150);
    EXPECT_FLOAT_EQ(r.x + r.w / 2, 520) << "grown about its pivot and moved along";
    EXPECT_FLOAT_EQ(image.color.a, 0.5f);
    // 41 frames make about 0.68 s, past the 0.5 s clip. The animated scale and offset must leave
    // no trace in the element's own values.
    Frames(40);  // back to idle: position and scale as before
    EXPECT_EQ(pulse.CurrentState(), "Idle");
    EXPECT_FLOAT_EQ(image.anchoredPosition.x, 500);
    EXPECT_FLOAT_EQ(image.ScreenRect().w, 100);
}

TEST(HeadlessAudio, VoicesEndAfterLengthOverPitch) {
    HeadlessAudio dev;
    dev.RegisterClip("sfx/hit", 1.0f);
    // An unknown clip gives handle 0, meaning that no voice was started.
    EXPECT_EQ(dev.Play("sfx/none", 1, 1, false), 0u);
    // The one-second clip lasts 2 s at pitch 0.5 and 0.5 s at pitch 2. The checks come after 30
    // and 120 steps, at 0.5 s and 2 s, and the looped voice outlives both.
    uint64_t slow = dev.Play("sfx/hit", 1, 0.5f, false);
    uint64_t fast = dev.Play("sfx/hit", 1, 2.0f, false);
    uint64_t loop = dev.Play("sfx/hit", 1, 1, true);
    for (int i = 0; i < 30; ++i) dev.Advance(1.0f / 60);
    EXPECT_TRUE(dev.IsPlaying(slow));
    EXPECT_FALSE(dev.IsPlaying(fast));
    for (int i = 0; i < 90; ++i) dev.Advance(1.0f / 60);
    EXPECT_FALSE(dev.IsPlaying(slow));
    EXPECT_TRUE(dev.IsPlaying(loop));
}

TEST(HeadlessAudio, ReadsWavLengthsAndRejectsBadFiles) {
    auto dir = std::filesystem::temp_directory_path() / ("ml_audio_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir / "music");
    // Writes the low byte first whatever the host's byte order, as WAV requires: 88200 becomes 88
    // 58 01 00 in hex.
    auto put32 = [](std::ofstream& f, uint32_t v) { for (int i = 0; i < 4; ++i) f.put(static_cast<char>(v >> (8 * i))); };
    auto put16 = [](std::ofstream& f, uint16_t v) { f.put(static_cast<char>(v)); f.put(static_cast<char>(v >> 8)); };
    {
        // The inner block closes the stream, so the file is complete on disk before the device
        // reads it.
        std::ofstream f(dir / "music" / "a.wav", std::ios::binary);
        // The RIFF size stays 0, so a reader that trusted it would find no chunks.
        f.write("RIFF", 4); put32(f, 0); f.write("WAVE", 4);
        // The chunk declares three bytes but takes up four. A reader that skips only three lands
        // one byte off and misses the format chunk.
        f.write("LIST", 4); put32(f, 3); f.write("abc\0", 4);  // odd chunk with padding
        // Format body of 16 bytes: PCM, two channels, 22050 frames and 88200 bytes per second,
        // then four bytes per frame and 16 bits per sample.
        f.write("fmt ", 4); put32(f, 16); put16(f, 1); put16(f, 2); put32(f, 22050); put32(f, 88200);
        put16(f, 4); put16(f, 16);
        // 264600 bytes at 88200 per second are 3 s. No samples follow, so the length has to come
        // from the headers alone.
        f.write("data", 4); put32(f, 22050 * 4 * 3);  // 3 s of stereo 16-bit
    }
    { std::ofstream f(dir / "bad.wav", std::ios::binary); f << "RIFFxxxxJUNK"; }
    HeadlessAudio dev(dir);
    EXPECT_NEAR(dev.ClipLength("music/a"), 3.0f, 1e-4f);
    EXPECT_EQ(dev.ClipLength("bad"), 0);
    // A name that climbs out of the audio folder counts as having no length, like an unreadable
    // clip.
    EXPECT_EQ(dev.ClipLength("../etc/passwd"), 0);
    std::string err;
    // The plain function reports failure as a negative length with the file named in the error,
    // while ClipLength above gives 0.
    EXPECT_LT(WavLengthSeconds(dir / "bad.wav", &err), 0);
    EXPECT_NE(err.find("bad.wav"), std::string::npos);
    std::filesystem::remove_all(dir);
}

struct AudioSourceTest : EngineFixture {};

TEST_F(AudioSourceTest, PlayRecordsRestartsFollowsVolumeAndStopsOnDestroy) {
    backend->HeadlessAudioDevice().RegisterClip("music/map_0", 10);
    // Moves the engine clock to 0.1 s, so the time recorded for the first play can be told from a
    // default of zero.
    Frames(6);
    auto& src = scene().CreateObject("Music").AddComponent<AudioSource>();
    src.clip = "music/map_0";
    src.Play();
    ASSERT_TRUE(src.IsPlaying());
    src.SetVolume(0.25f);
    auto& voices = backend->HeadlessAudioDevice().Voices();
    ASSERT_EQ(voices.size(), 1u);
    // No frame has run since SetVolume, so the call itself must reach the playing voice, unlike
    // the plain pitch field below.
    EXPECT_FLOAT_EQ(voices.begin()->second.volume, 0.25f);
    src.pitch = 1.5f;  // a plain field write reaches the voice within a frame
    Frames(1);
    EXPECT_FLOAT_EQ(voices.begin()->second.pitch, 1.5f);
    src.Play();  // restart: still one voice
    EXPECT_EQ(voices.size(), 1u);
    // The record keeps both plays although only one voice is left, each with the pitch it started
    // with.
    ASSERT_EQ(engine->SoundsPlayed().size(), 2u);
    EXPECT_FLOAT_EQ(engine->SoundsPlayed()[1].pitch, 1.5f);
    EXPECT_EQ(engine->SoundsPlayed()[0].clip, "music/map_0");
    EXPECT_NEAR(engine->SoundsPlayed()[0].time, 0.1f, 1e-4f);
    scene().Destroy(src.gameObject());
    // The voice must be gone straight after Destroy, without another frame.
    EXPECT_TRUE(voices.empty());
}

}  // namespace
}  // namespace platform::test
