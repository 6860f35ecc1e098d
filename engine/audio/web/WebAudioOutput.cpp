// The mix through the browser's Web Audio: each block written is scheduled right after the one
// before. Browsers start audio only after a user gesture, so the context is resumed on the first
// touch, click or key; while the page is hidden or the window has lost focus (the game pauses
// then too) it is suspended, which mutes the game and stops the audio thread's work.
#include <emscripten.h>

#include "tarn/engine/audio/AudioOutput.h"

EM_JS(int, tarn_audio_open, (int sampleRate, int channels), {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    var a = Module.tarnAudio = {channels: channels, rate: sampleRate, next: 0, wanted: false};
    try {
        a.ctx = new Context({sampleRate: sampleRate, latencyHint: 'interactive'});
    } catch (e) {
        a.ctx = new Context();
    }
    a.start = function() {
        a.wanted = true;
        if (!document.hidden && a.focused && a.ctx.state !== 'running') a.ctx.resume();
    };
    ['pointerdown', 'touchstart', 'touchend', 'keydown', 'mousedown'].forEach(function(name) {
        document.addEventListener(name, a.start, {capture: true, passive: true});
    });
    a.focused = true;
    a.visibility = function(e) {
        if (e && (e.type === 'blur' || e.type === 'pagehide')) a.focused = false;
        if (e && (e.type === 'focus' || e.type === 'pageshow')) a.focused = true;
        if (document.hidden || !a.focused) a.ctx.suspend();
        else if (a.wanted) a.ctx.resume();
    };
    a.events = [[document, 'visibilitychange'], [window, 'blur'], [window, 'focus'], [window, 'pagehide'], [window, 'pageshow']];
    a.events.forEach(function(p) { p[0].addEventListener(p[1], a.visibility); });
    return 1;
});

EM_JS(void, tarn_audio_write, (const float* samples, int frames), {
    var a = Module.tarnAudio;
    if (!a || a.ctx.state !== 'running') return;
    var buffer = a.ctx.createBuffer(a.channels, frames, a.rate);
    var base = samples >> 2;
    for (var c = 0; c < a.channels; ++c) {
        var data = buffer.getChannelData(c);
        for (var i = 0; i < frames; ++i) data[i] = HEAPF32[base + i * a.channels + c];
    }
    var source = a.ctx.createBufferSource();
    source.buffer = buffer;
    source.connect(a.ctx.destination);
    // A block that arrives late starts a little ahead instead of overlapping what plays.
    var now = a.ctx.currentTime;
    if (a.next < now + 0.01) a.next = now + 0.03;
    source.start(a.next);
    a.next += frames / a.rate;
});

// Until the context runs nothing is played, so nothing counts as queued either: the mixer keeps
// its sources moving and the first block after the gesture is current.
EM_JS(int, tarn_audio_queued, (), {
    var a = Module.tarnAudio;
    if (!a || a.ctx.state !== 'running') return 0;
    return Math.max(0, Math.round((a.next - a.ctx.currentTime) * a.rate));
});

EM_JS(void, tarn_audio_close, (), {
    var a = Module.tarnAudio;
    if (!a) return;
    ['pointerdown', 'touchstart', 'touchend', 'keydown', 'mousedown'].forEach(function(name) {
        document.removeEventListener(name, a.start, {capture: true});
    });
    a.events.forEach(function(p) { p[0].removeEventListener(p[1], a.visibility); });
    a.ctx.close();
    Module.tarnAudio = null;
});

namespace Engine {

namespace {

class WebAudioOutput final : public AudioOutput {
public:
    ~WebAudioOutput() override { Close(); }

    bool Open(int sampleRate, int channels, std::string& error) override {
        Close();
        if (!tarn_audio_open(sampleRate, channels)) {
            error = "this browser has no Web Audio";
            return false;
        }
        open_ = true;
        return true;
    }
    void Write(const float* interleaved, int frames) override {
        if (open_ && frames > 0) tarn_audio_write(interleaved, frames);
    }
    int QueuedFrames() const override { return open_ ? tarn_audio_queued() : 0; }
    void Close() override {
        if (!open_) return;
        tarn_audio_close();
        open_ = false;
    }

private:
    bool open_ = false;
};

}  // namespace

std::unique_ptr<AudioOutput> CreatePlatformAudioOutput() { return std::make_unique<WebAudioOutput>(); }

}  // namespace Engine
