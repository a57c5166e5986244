/*
 * Drives one device voice per source, remembering the volume and pitch last sent so that Update
 * forwards only fields written directly since.
 */
#include "platform/audio.h"


namespace platform {

void AudioSource::Play() {
    AudioDevice& dev = host().Audio();
    if (voice_) dev.Stop(voice_);  // Play restarts
    voice_ = host().PlaySound(clip, volume, pitch, loop);
    sentVolume_ = volume;
    sentPitch_ = pitch;
}

void AudioSource::Stop() {
    if (voice_) host().Audio().Stop(voice_);
    voice_ = 0;
}

// A voice that ran out keeps its id here, so the device is asked too.
bool AudioSource::IsPlaying() const { return voice_ && host().Audio().IsPlaying(voice_); }

void AudioSource::SetVolume(float v) {
    volume = sentVolume_ = v;
    if (voice_) host().Audio().SetVolume(voice_, v);
}

void AudioSource::SetPitch(float p) {
    pitch = sentPitch_ = p;
    if (voice_) host().Audio().SetPitch(voice_, p);
}

void AudioSource::Update(float) {
    if (!voice_) return;
    // SetVolume also records the sent value, so a change goes out once, not every frame.
    if (volume != sentVolume_) SetVolume(volume);
    if (pitch != sentPitch_) SetPitch(pitch);
}

void AudioSource::Awake() {
    if (playOnAwake && !clip.empty()) Play();
}

void AudioSource::OnDestroy() { Stop(); }

}  // namespace platform
