/*
 * Writes the time step and applied events of every recorded frame to a file of JSON lines, and
 * reads such a file back to feed the same frames into a later run. The recorder subscribes to
 * Input::applied and does its work in Write; a replay is parsed whole, then serves time steps and
 * events from memory. Both number frames relative to base_, so a recording does not depend on how
 * many frames ran before it began. During a replay the main loop takes the step from NextDeltaTime
 * while the input system collects the events through Poll.
 */
#include "tarn/engine/input/InputRecording.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>

#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/input/InputEventJson.h"

namespace Engine {

namespace {
constexpr const char* kFormat = "tarn-input";
// Parse accepts exactly this version, so raising it makes files with the earlier number unreadable
// unless Parse is extended too.
constexpr int kVersion = 1;
constexpr long kMaxVersion = 1 << 20;
constexpr long kMaxScreenSide = 16384;
// A frame after the machine slept can be long, but not beyond a day.
constexpr double kMaxStep = 86400;
// As many fingers as a touch script may name: beyond it a frame is no recording of a hand.
constexpr int kMaxTouchesPerFrame = 1000;

// An integer in [lo, hi], whatever JSON number type holds it; floats, huge values and other
// types are refused instead of being converted (which is undefined outside the target's range).
bool IntegerIn(const nlohmann::json& j, long lo, long hi, long& out) {
    // The parser stores non-negative integers as unsigned, so this is the usual path for a valid
    // field; the signed branch below handles negative ones.
    if (j.is_number_unsigned()) {
        auto v = j.get<std::uint64_t>();
        // The lower bound is compared only when it is positive, because a negative `lo` cast to
        // unsigned would become a huge number and refuse everything. `hi` must not be negative for
        // the same reason.
        if (v > static_cast<std::uint64_t>(hi) || (lo > 0 && v < static_cast<std::uint64_t>(lo))) return false;
        out = static_cast<long>(v);
        return true;
    }
    if (!j.is_number_integer()) return false;
    auto v = j.get<std::int64_t>();
    if (v < lo || v > hi) return false;
    out = static_cast<long>(v);
    return true;
}
}  // namespace

std::shared_ptr<InputRecorder> InputRecorder::Start(const std::string& path, std::string& error) {
    // The constructor is private, which std::make_shared could not reach.
    auto rec = std::shared_ptr<InputRecorder>(new InputRecorder());
    rec->out_.open(path, std::ios::binary | std::ios::trunc);
    if (!rec->out_) {
        error = "cannot write the input recording " + path;
        return nullptr;
    }
    rec->path_ = path;
    nlohmann::json header{{"format", kFormat}, {"version", kVersion}, {"screen", {Screen::width(), Screen::height()}}};
    rec->out_ << header.dump() << '\n';
    rec->out_.flush();
    // With a frame count of 120 here, the next frame is 121 and is written as "f" 1.
    rec->base_ = Time::frameCount();
    // The handler holds a weak pointer so that the subscription does not keep the recorder alive.
    // The caller must hold the returned pointer for as long as it wants to record; once that is
    // dropped, the handler does nothing.
    std::weak_ptr<InputRecorder> weak = rec;
    Input::applied().Add([weak](long frame, float dt, const std::vector<InputEvent>& events) {
        if (auto r = weak.lock()) r->Write(frame, dt, events);
    });
    return rec;
}

InputRecorder::~InputRecorder() { Stop(); }

void InputRecorder::Stop() {
    if (out_.is_open()) out_.close();
}

void InputRecorder::Write(long frame, float dt, const std::vector<InputEvent>& events) {
    if (!out_.is_open()) return;
    nlohmann::json e = nlohmann::json::array();
    for (const auto& ev : events) e.push_back(InputEventToJson(ev));
    nlohmann::json line{{"f", frame - base_}, {"dt", dt}, {"e", std::move(e)}};
    // Typed text may hold bytes that are not valid UTF-8, on which dump would throw by default;
    // with `replace` they become U+FFFD and the line is still written.
    out_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    // Flushing before the check lets an error such as a full disk show up with this frame instead
    // of staying hidden in the buffer.
    out_.flush();
    if (!out_) {
        // Keep the run going; the recording is what is lost, and that is said once.
        if (!failed_) Log::ErrorF("Writing the input recording {} failed; recording stopped", path_);
        failed_ = true;
        out_.close();
        return;
    }
    ++frames_;
}

std::shared_ptr<InputReplay> InputReplay::Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open the input recording " + path;
        return nullptr;
    }
    std::stringstream text;
    text << in.rdbuf();
    auto replay = Parse(text.str(), error);
    if (!replay) error = path + ": " + error;
    return replay;
}

// The first non-blank line must be the header and the others are frames. Any failure drops the
// whole replay, so a caller gets either a complete recording or null.
std::shared_ptr<InputReplay> InputReplay::Parse(const std::string& text, std::string& error) {
    auto replay = std::shared_ptr<InputReplay>(new InputReplay());
    std::istringstream lines(text);
    std::string line;
    long lineNo = 0;
    bool header = false;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNo) + ": " + why;
        return nullptr;
    };
    while (std::getline(lines, line)) {
        // Blank lines are counted although they are skipped, so the number in a message matches
        // what a text editor shows.
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
        try {
            if (!header) {
                auto format = j.find("format");
                if (format == j.end() || !format->is_string() || *format != kFormat) return fail("not an input recording");
                long version = 0;
                if (!j.contains("version") || !IntegerIn(j["version"], 1, kMaxVersion, version) || version != kVersion)
                    return fail("unsupported recording version " + j.value("version", nlohmann::json()).dump());
                // Without "screen" both sides stay 0, and Start then skips its size comparison.
                if (j.contains("screen")) {
                    const auto& screen = j["screen"];
                    long w = 0, h = 0;
                    if (!screen.is_array() || screen.size() != 2 || !IntegerIn(screen[0], 1, kMaxScreenSide, w) ||
                        !IntegerIn(screen[1], 1, kMaxScreenSide, h))
                        return fail("\"screen\" must be [width, height] with sides from 1 to " + std::to_string(kMaxScreenSide));
                    replay->screenWidth_ = static_cast<int>(w);
                    replay->screenHeight_ = static_cast<int>(h);
                }
                header = true;
                continue;
            }
            // Frames must be numbered without gaps because they are later looked up by number - 1.
            // With two frames stored, 3 is expected and a line with "f" 5 is refused.
            long expected = static_cast<long>(replay->frames_.size()) + 1;
            long frame = 0;
            if (!j.contains("f") || !IntegerIn(j["f"], 1, std::numeric_limits<long>::max(), frame) || frame != expected)
                return fail("expected frame " + std::to_string(expected));
            if (!j.contains("dt") || !j["dt"].is_number()) return fail("a frame needs \"dt\"");
            double dt = j["dt"].get<double>();
            if (!std::isfinite(dt) || dt < 0 || dt > kMaxStep) return fail("\"dt\" must be a number from 0 to " + std::to_string(static_cast<long>(kMaxStep)));
            Frame f{static_cast<float>(dt), {}};
            if (j.contains("e")) {
                if (!j["e"].is_array()) return fail("\"e\" must be an array of events");
                int downs = 0;
                for (const auto& ej : j["e"]) {
                    InputEvent ev;
                    std::string why;
                    if (!InputEventFromJson(ej, ev, why)) return fail(why);
                    // Mouse presses count towards the limit as well as fingers, since the source
                    // is not looked at.
                    if (auto* p = std::get_if<PointerEvent>(&ev); p && p->type == PointerEventType::Down && ++downs > kMaxTouchesPerFrame)
                        return fail("more than " + std::to_string(kMaxTouchesPerFrame) + " touches begin in one frame");
                    f.events.push_back(std::move(ev));
                }
            }
            replay->frames_.push_back(std::move(f));
        } catch (const nlohmann::json::exception& e) {
            return fail(e.what());
        }
    }
    // This is for text with no line but blank ones; a header without frames passes and gives a
    // replay of 0 frames.
    if (!header) {
        error = "the input recording is empty";
        return nullptr;
    }
    return replay;
}

void InputReplay::Start() {
    base_ = Time::frameCount();
    fed_ = 0;
    started_ = true;
    // A different size only warns: Poll hands out the recorded positions unscaled, so they may
    // land on other things than they did in the recorded run.
    if (screenWidth_ > 0 && (screenWidth_ != Screen::width() || screenHeight_ != Screen::height()))
        Log::WarningF("The input recording was made at {}x{}, this run is {}x{}", screenWidth_, screenHeight_, Screen::width(),
                      Screen::height());
    Input::AddSource(shared_from_this());
}

std::optional<float> InputReplay::NextDeltaTime() const {
    // Meant to be asked before the frame counter moves on. With base_ 120 and a count of 122, two
    // frames have run, so next is 3 and the step comes from index 2. Before the start it gives
    // frame 1's step.
    long next = (started_ ? Time::frameCount() - base_ : 0) + 1;
    if (next < 1 || next > frameCount()) return std::nullopt;
    return frames_[static_cast<std::size_t>(next - 1)].dt;
}

// fed_ is the number of the last recorded frame handed out, not a count of events, so trailing
// frames without events are still waited for.
bool InputReplay::Finished() const { return started_ && fed_ >= frameCount(); }

void InputReplay::Poll(long frame, std::vector<InputEvent>& out) {
    if (!started_) {
        // Added as a source without Start: the frame being prepared is recorded frame 1.
        base_ = frame - 1;
        started_ = true;
    }
    long local = frame - base_;
    // Frames outside the recording add nothing and leave fed_ alone.
    if (local < 1 || local > frameCount()) return;
    const auto& f = frames_[static_cast<std::size_t>(local - 1)];
    out.insert(out.end(), f.events.begin(), f.events.end());
    fed_ = local;
}

}  // namespace Engine
