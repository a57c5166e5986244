#include <algorithm>
#include <cstdio>
#include <fstream>

#include "fixture.h"
#include "platform/animation.h"

namespace platform::test {
namespace {

TEST(Curve, LinearAndClamped) {
    Curve c{{{0, 0}, {1, 10}, {3, 30}}};
    struct Case { float t, v; };
    for (Case k : {Case{-1, 0}, Case{0, 0}, Case{0.5f, 5}, Case{2, 20}, Case{3, 30}, Case{9, 30}})
        EXPECT_FLOAT_EQ(c.Evaluate(k.t), k.v) << k.t;
    EXPECT_FLOAT_EQ(Curve{}.Evaluate(1), 0);
}

struct AnimatorTest : EngineFixture {
    std::vector<std::string> j;
    Animator* anim = nullptr;
    void SetUp() override {
        auto& o = scene().CreateObject("Unit");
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
        anim->transitions = {
            {"", "Attack", AnimatorTransition::When::Trigger, "Attack"},
            {"Attack", "Idle", AnimatorTransition::When::ClipEnd, ""},
        };
        anim->entryState = "Idle";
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
    EXPECT_GT(anim->gameObject().localPosition.x, 5.5f);
    Frames(15);  // clip over, back to idle and to the object's own position
    EXPECT_EQ(anim->CurrentState(), "Idle");
    EXPECT_NEAR(anim->gameObject().localPosition.x, 5, 1e-4f);
    EXPECT_EQ(j.size(), 1u);
}

TEST_F(AnimatorTest, UnusedTriggerStaysSetUntilReset) {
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
    anim->transitions.clear();
    anim->states["Attack"] = anim->states["Idle"];
    Frames(120);  // two seconds of a one-second loop (plus the entry)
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
    Frames(59);
    EXPECT_EQ(anim->CurrentState(), "Walk");
    Frames(2);
    EXPECT_EQ(anim->CurrentState(), "Idle");
}

TEST(HeadlessAudio, VoicesEndAfterLengthOverPitch) {
    HeadlessAudio dev;
    dev.RegisterClip("sfx/hit", 1.0f);
    EXPECT_EQ(dev.Play("sfx/none", 1, 1, false), 0u);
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
    auto put32 = [](std::ofstream& f, uint32_t v) { for (int i = 0; i < 4; ++i) f.put(static_cast<char>(v >> (8 * i))); };
    auto put16 = [](std::ofstream& f, uint16_t v) { f.put(static_cast<char>(v)); f.put(static_cast<char>(v >> 8)); };
    {
        std::ofstream f(dir / "music" / "a.wav", std::ios::binary);
        f.write("RIFF", 4); put32(f, 0); f.write("WAVE", 4);
        f.write("LIST", 4); put32(f, 3); f.write("abc\0", 4);  // odd chunk with padding
        f.write("fmt ", 4); put32(f, 16); put16(f, 1); put16(f, 2); put32(f, 22050); put32(f, 88200);
        put16(f, 4); put16(f, 16);
        f.write("data", 4); put32(f, 22050 * 4 * 3);  // 3 s of stereo 16-bit
    }
    { std::ofstream f(dir / "bad.wav", std::ios::binary); f << "RIFFxxxxJUNK"; }
    HeadlessAudio dev(dir);
    EXPECT_NEAR(dev.ClipLength("music/a"), 3.0f, 1e-4f);
    EXPECT_EQ(dev.ClipLength("bad"), 0);
    EXPECT_EQ(dev.ClipLength("../etc/passwd"), 0);
    std::string err;
    EXPECT_LT(WavLengthSeconds(dir / "bad.wav", &err), 0);
    EXPECT_NE(err.find("bad.wav"), std::string::npos);
    std::filesystem::remove_all(dir);
}

struct AudioSourceTest : EngineFixture {};

TEST_F(AudioSourceTest, PlayRecordsRestartsFollowsVolumeAndStopsOnDestroy) {
    backend->HeadlessAudioDevice().RegisterClip("music/map_0", 10);
    Frames(6);
    auto& src = scene().CreateObject("Music").AddComponent<AudioSource>();
    src.clip = "music/map_0";
    src.Play();
    ASSERT_TRUE(src.IsPlaying());
    src.SetVolume(0.25f);
    auto& voices = backend->HeadlessAudioDevice().Voices();
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_FLOAT_EQ(voices.begin()->second.volume, 0.25f);
    src.pitch = 1.5f;  // a plain field write reaches the voice within a frame
    Frames(1);
    EXPECT_FLOAT_EQ(voices.begin()->second.pitch, 1.5f);
    src.Play();  // restart: still one voice
    EXPECT_EQ(voices.size(), 1u);
    ASSERT_EQ(engine->SoundsPlayed().size(), 2u);
    EXPECT_FLOAT_EQ(engine->SoundsPlayed()[1].pitch, 1.5f);
    EXPECT_EQ(engine->SoundsPlayed()[0].clip, "music/map_0");
    EXPECT_NEAR(engine->SoundsPlayed()[0].time, 0.1f, 1e-4f);
    scene().Destroy(src.gameObject());
    EXPECT_TRUE(voices.empty());
}

}  // namespace
}  // namespace platform::test
