/*
 * Runs a Dear ImGui context inside the engine's frame: registered drawers are called between
 * NewFrame and Render, and the result is converted into the UI renderer's own vertices, indices
 * and commands, which an overlay callback draws. ImGui counts y down from the top and the engine
 * counts it up from the bottom, so input, hit tests and geometry are flipped with the height
 * FeedInput stores. Layers share one font atlas, rebuilt only outside a frame; text that needs new
 * characters just marks it dirty. The Gui functions lay out coloured rich text in the current
 * ImGui window.
 */
#include "tarn/engine/ui/ImGuiLayer.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <set>

#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/input/Input.h"
#include "tarn/engine/render/RenderSystem.h"
#include "tarn/engine/render/Texture2D.h"
#include "tarn/engine/ui/EventSystem.h"
#include "tarn/engine/ui/Font.h"
#include "tarn/engine/ui/RichText.h"
#include "tarn/engine/ui/UiRenderer.h"
#include "tarn/engine/ui/UiSystem.h"

namespace Engine::UI {

namespace {

constexpr int kFrameOrder = 2000;   // after the UI layout (1000)
constexpr int kOverlayOrder = 200;  // above the canvases (100)
constexpr float kFontPixels = 18.f;

// LayoutRich makes each character in these ranges a token of its own, so a line can break between
// them without a blank.
bool IsCjk(unsigned c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF);
}

// One font atlas for every GUI context of the process: building it with the Japanese glyphs
// takes a while, so it is built once and grown only when text asks for characters it lacks.
struct SharedFonts {
    ImFontAtlas atlas;
    std::shared_ptr<Font> font;             // keeps the TrueType data the atlas reads
    std::shared_ptr<Texture2D> texture;
    std::set<ImWchar> extra;                // characters asked for beyond the base ranges
    // Starts true so that the first layer builds the atlas; after that Want sets it and the next
    // BuildFrame or constructor rebuilds.
    bool dirty = true;
    // The atlas keeps a pointer into this array, so it must stay alive at least until Build.
    ImVector<ImWchar> ranges;

    // Must not run between NewFrame and Render, when ImGui locks the atlas. Clear drops the loaded
    // fonts, so ImFont pointers taken earlier do not survive it.
    void Rebuild() {
        atlas.Clear();
        if (!font) font = FontLibrary::DefaultFont();
        ImFontGlyphRangesBuilder builder;
        builder.AddRanges(atlas.GetGlyphRangesDefault());
        builder.AddRanges(atlas.GetGlyphRangesJapanese());
        static const ImWchar kSymbols[] = {0x2000, 0x206F, 0x2190, 0x21FF, 0x2500, 0x25FF, 0x2600, 0x26FF, 0};
        builder.AddRanges(kSymbols);
        // Clear forgot these glyphs too, so every character gathered so far is added again, not
        // just the new ones.
        for (ImWchar c : extra) builder.AddChar(c);
        ranges.clear();
        builder.BuildRanges(&ranges);
        if (font) {
            ImFontConfig cfg;
            // The bytes belong to the Font objects; otherwise ImGui would free them when the atlas
            // is cleared.
            cfg.FontDataOwnedByAtlas = false;
            cfg.OversampleH = 1;
            cfg.PixelSnapH = true;
            const auto data = font->data();
            atlas.AddFontFromMemoryTTF(const_cast<std::uint8_t*>(data.data()), static_cast<int>(data.size()), kFontPixels,
                                       &cfg, ranges.Data);
            // Fallbacks are merged into the first font. ImGui keeps a glyph that is already there,
            // so they only fill gaps, in list order.
            cfg.MergeMode = true;
            for (auto& fb : font->fallbacks()) {
                const auto fd = fb->data();
                atlas.AddFontFromMemoryTTF(const_cast<std::uint8_t*>(fd.data()), static_cast<int>(fd.size()), kFontPixels,
                                           &cfg, ranges.Data);
            }
        } else {
            atlas.AddFontDefault();
        }
        atlas.Build();
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        atlas.GetTexDataAsRGBA32(&pixels, &w, &h);
        if (!texture) {
            texture = std::make_shared<Texture2D>(w, h);
            texture->SetName("GUI font atlas");
            texture->SetWrapMode(TextureWrapMode::Clamp);
        } else {
            // The same object is kept, so texture ids in commands converted earlier still point to
            // a live texture.
            texture->Reinitialize(w, h);
        }
        // GUI texture coordinates start at the image's first row; so do the texture's.
        std::vector<Color32> px(static_cast<std::size_t>(w) * h);
        std::memcpy(px.data(), pixels, px.size() * 4);
        texture->SetPixels32(px);
        texture->Apply(false);
        // ConvertDrawData casts this id back to a Texture2D pointer, so any other texture given to
        // ImGui must be passed the same way.
        atlas.SetTexID(static_cast<ImTextureID>(texture.get()));
        dirty = false;
    }

    // Asks for characters the atlas lacks (and some font has); they appear from the next frame.
    void Want(std::string_view text) {
        if (!font) return;
        ImFont* f = atlas.Fonts.empty() ? nullptr : atlas.Fonts[0];
        const char* p = text.data();
        const char* end = p + text.size();
        while (p < end) {
            unsigned c = 0;
            int n = ImTextCharFromUtf8(&c, p, end);
            if (n <= 0) break;
            p += n;
            if (c < 0x20 || c > 0xFFFF) continue;
            if (f && f->FindGlyphNoFallback(static_cast<ImWchar>(c))) continue;
            // A character no font has would never reach the atlas and would otherwise force a
            // rebuild every frame.
            if (extra.count(static_cast<ImWchar>(c)) || !font->HasCharacter(c)) continue;
            extra.insert(static_cast<ImWchar>(c));
            dirty = true;
        }
    }
};

SharedFonts& Fonts() {
    static SharedFonts* fonts = new SharedFonts();  // outlives every context (never freed at exit)
    return *fonts;
}

// Used twice: the constructor stores each code in io.KeyMap, and FeedInput writes the key's state
// to io.KeysDown at that same number, so a code must be a valid index there.
struct KeyMapEntry {
    ImGuiKey key;
    KeyCode code;
};
const KeyMapEntry kKeys[] = {
    {ImGuiKey_Tab, KeyCode::Tab},           {ImGuiKey_LeftArrow, KeyCode::LeftArrow},
    {ImGuiKey_RightArrow, KeyCode::RightArrow}, {ImGuiKey_UpArrow, KeyCode::UpArrow},
    {ImGuiKey_DownArrow, KeyCode::DownArrow}, {ImGuiKey_PageUp, KeyCode::PageUp},
    {ImGuiKey_PageDown, KeyCode::PageDown}, {ImGuiKey_Home, KeyCode::Home},
    {ImGuiKey_End, KeyCode::End},           {ImGuiKey_Insert, KeyCode::Insert},
    {ImGuiKey_Delete, KeyCode::Delete},     {ImGuiKey_Backspace, KeyCode::Backspace},
    {ImGuiKey_Space, KeyCode::Space},       {ImGuiKey_Enter, KeyCode::Return},
    {ImGuiKey_Escape, KeyCode::Escape},     {ImGuiKey_A, KeyCode::A},
    {ImGuiKey_C, KeyCode::C},               {ImGuiKey_V, KeyCode::V},
    {ImGuiKey_X, KeyCode::X},               {ImGuiKey_Y, KeyCode::Y},
    {ImGuiKey_Z, KeyCode::Z},
};

}  // namespace

ImGuiLayer::ImGuiLayer() : alive_(std::make_shared<bool>(true)) {
    runtime_ = Runtime::TryCurrent();
    SharedFonts& fonts = Fonts();
    if (fonts.dirty) fonts.Rebuild();
    ImGuiContext* previous = ImGui::GetCurrentContext();
    context_ = ImGui::CreateContext(&fonts.atlas);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // window placement is code's business, not a file in the working folder
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    io.BackendPlatformName = "tarn";
    io.BackendRendererName = "tarn-gles3";
    // Lets one draw list hold more vertices than 16-bit indices can reach, on condition that each
    // command's VtxOffset is honoured, as ConvertDrawData does.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    for (const auto& k : kKeys) io.KeyMap[k.key] = static_cast<int>(k.code);
    ImGui::StyleColorsDark();
    ImGui::SetCurrentContext(previous ? previous : context_);
    // Without a runtime the context is still made, but no frame callback, overlay or pointer
    // filter is registered.
    if (!runtime_) return;
    Input::Attach();
    system_ = runtime_->AddSystem(FramePhase::LateUpdate, kFrameOrder, [this] { BuildFrame(); });
    overlay_ = runtime_->Service<RenderSystem>().AddOverlay(kOverlayOrder, [this](const OverlayContext& c) { Draw(c); });
    // Touches that start on a GUI window belong to the GUI.
    std::weak_ptr<bool> alive = alive_;
    UiSystem::Get().events().SetPointerFilter([this, alive](const Vector2& p) {
        return !alive.expired() && IsOverWindow(p.x, p.y);
    });
}

ImGuiLayer::~ImGuiLayer() {
    // Other services may already be gone (the runtime ends them in no fixed order): the pointer
    // filter left with the UI system notices through `alive_` that this layer has ended.
    *alive_ = false;
    if (context_) {
        ImGuiContext* previous = ImGui::GetCurrentContext();
        ImGui::DestroyContext(context_);
        // When this context was the current one nothing is put back, since its pointer no longer
        // leads anywhere.
        if (previous != context_) ImGui::SetCurrentContext(previous);
    }
}

ImGuiLayer& ImGuiLayer::Get() { return Runtime::Current().Service<ImGuiLayer>(); }
// Unlike Get, copes with there being no runtime, and then returns null.
ImGuiLayer* ImGuiLayer::Find() {
    Runtime* rt = Runtime::TryCurrent();
    return rt ? rt->FindService<ImGuiLayer>() : nullptr;
}

Disposable ImGuiLayer::AddDrawer(std::function<void()> draw) { return AddDrawer(nullptr, std::move(draw)); }

// Disposing only blanks the function; BuildFrame erases the entry at its next run. The weak token
// lets the handle outlive the layer, in which case disposing does nothing.
Disposable ImGuiLayer::AddDrawer(const Component* owner, std::function<void()> draw) {
    std::uint64_t id = ++nextId_;
    drawers_.push_back({id, std::move(draw), owner, owner ? owner->LifeToken() : nullptr});
    std::weak_ptr<bool> alive = alive_;
    return Disposable([this, alive, id] {
        if (alive.expired()) return;
        for (auto& d : drawers_)
            if (d.id == id) d.fn = nullptr;
    });
}

// Takes engine coordinates and tests them against the windows of the last frame built. With a
// height of 1080, y = 1000 becomes 80 from the top. Before the first frame there is nothing to
// hit.
bool ImGuiLayer::IsOverWindow(float x, float y) const {
    if (!context_ || frames_ == 0) return false;
    ImVec2 p(x, height_ - y);
    for (ImGuiWindow* w : context_->Windows) {
        // ImGui opens its fallback window by itself, so it must not catch touches.
        if (!w->Active || w->Hidden || w->IsFallbackWindow) continue;
        if (w->Flags & ImGuiWindowFlags_NoInputs) continue;
        if (p.x >= w->Pos.x && p.y >= w->Pos.y && p.x < w->Pos.x + w->Size.x && p.y < w->Pos.y + w->Size.y) return true;
    }
    return false;
}

// Needs this layer's context to be current and must come before NewFrame, which reads these
// values.
void ImGuiLayer::FeedInput() {
    ImGuiIO& io = ImGui::GetIO();
    float w = static_cast<float>(std::max(Screen::width(), 1));
    float h = static_cast<float>(std::max(Screen::height(), 1));
    height_ = h;
    io.DisplaySize = ImVec2(w, h);
    float dt = Runtime::TryCurrent() ? Time::unscaledDeltaTime() : 1.f / 60;
    // NewFrame asserts a positive time step, so a frame time of zero is raised to a tiny one.
    io.DeltaTime = dt > 1e-5f ? dt : 1e-5f;
    Vector2 m = Input::mousePosition();
    io.MousePos = ImVec2(m.x, h - m.y);
    for (int i = 0; i < 3; ++i) io.MouseDown[i] = Input::GetMouseButton(i);
    Vector2 wheel = Input::mouseScrollDelta();
    io.MouseWheel = wheel.y;
    io.MouseWheelH = wheel.x;
    for (const auto& k : kKeys) io.KeysDown[static_cast<int>(k.code)] = Input::GetKey(k.code);
    io.KeyCtrl = Input::GetKey(KeyCode::LeftControl) || Input::GetKey(KeyCode::RightControl);
    io.KeyShift = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
    io.KeyAlt = Input::GetKey(KeyCode::LeftAlt) || Input::GetKey(KeyCode::RightAlt);
    io.KeySuper = Input::GetKey(KeyCode::LeftSuper) || Input::GetKey(KeyCode::RightSuper);
    const std::string& typed = Input::inputString();
    if (!typed.empty()) io.AddInputCharactersUTF8(typed.c_str());
}

// The order matters: fonts are rebuilt before NewFrame locks the atlas, input is fed before
// NewFrame reads it, and the draw data is converted after Render has filled it.
void ImGuiLayer::BuildFrame() {
    SharedFonts& fonts = Fonts();
    if (fonts.dirty) fonts.Rebuild();
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context_);
    FeedInput();
    ImGui::NewFrame();
    std::erase_if(drawers_, [](const Drawer& d) { return !d.fn || (d.life && !d.life->alive); });
    // A copy is walked because a drawer may add others, which could move the vector's storage. One
    // added now first runs in the next frame.
    auto drawers = drawers_;
    for (auto& d : drawers) {
        // Checked again since an earlier drawer may have destroyed this one's owner; only then may
        // the owner pointer below be followed. A disabled owner's drawer is skipped but stays
        // registered.
        if (!d.fn || (d.life && !d.life->alive)) continue;
        if (d.owner && !d.owner->isActiveAndEnabled()) continue;
        d.fn();
    }
    ImGui::Render();
    ConvertDrawData();
    ++frames_;
    // Another context that was current is put back; if there was none, this one stays current.
    ImGui::SetCurrentContext(previous && previous != context_ ? previous : context_);
}

// Joins all of ImGui's draw lists into one vertex and one index array. Indices in a list count
// from that list's own start, so they are shifted: if the first list has 120 vertices, index 5 of
// the second, with a VtxOffset of 0, becomes 125.
void ImGuiLayer::ConvertDrawData() {
    // Cleared before the checks, so that without valid draw data the overlay shows nothing rather
    // than the previous frame.
    drawData_.Clear();
    ImDrawData* dd = ImGui::GetDrawData();
    if (!dd || !dd->Valid) return;
    float h = height_;
    for (int l = 0; l < dd->CmdListsCount; ++l) {
        const ImDrawList* list = dd->CmdLists[l];
        auto base = static_cast<std::uint32_t>(drawData_.vertices.size());
        for (const ImDrawVert& v : list->VtxBuffer)
            drawData_.vertices.push_back({{v.pos.x, h - v.pos.y}, {v.uv.x, v.uv.y}, v.col});
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback || cmd.ElemCount == 0) continue;
            UiDrawCmd out;
            out.texture = static_cast<const Texture2D*>(cmd.TextureId);
            out.firstIndex = static_cast<std::uint32_t>(drawData_.indices.size());
            out.indexCount = cmd.ElemCount;
            out.clipped = true;
            // ClipRect holds left, top, right and bottom, while Rect wants the lower corner and a
            // size. With h = 600, (10, 20, 110, 70) becomes x 10, y 530, width 100, height 50.
            out.clip = Rect{cmd.ClipRect.x, h - cmd.ClipRect.w, cmd.ClipRect.z - cmd.ClipRect.x, cmd.ClipRect.w - cmd.ClipRect.y};
            for (unsigned i = 0; i < cmd.ElemCount; ++i)
                drawData_.indices.push_back(base + cmd.VtxOffset + list->IdxBuffer[static_cast<int>(cmd.IdxOffset + i)]);
            drawData_.commands.push_back(out);
        }
    }
}

void ImGuiLayer::Draw(const OverlayContext& ctx) {
    if (drawData_.empty()) return;
    if (!renderer_) renderer_ = std::make_unique<UiRenderer>();
    renderer_->Draw(drawData_, ctx);
}

// ---------------------------------------------------------------------------------------------

namespace Gui {

namespace {
// Lays out coloured runs word by word; emit(x, y, colour, begin, end) draws a piece.
template <class Emit>
ImVec2 LayoutRich(std::string_view text, float wrapWidth, Emit&& emit) {
    ImFont* font = ImGui::GetFont();
    float size = ImGui::GetFontSize();
    float lineHeight = ImGui::GetTextLineHeight();
    // Negative wraps at the width left in the window, zero does not wrap at all.
    if (wrapWidth < 0) wrapWidth = std::max(ImGui::GetContentRegionAvail().x, 1.f);
    if (wrapWidth == 0) wrapWidth = FLT_MAX;
    ImVec4 base = ImGui::GetStyleColorVec4(ImGuiCol_Text);
    // GetStyleColorVec4 returns the colour without the style's overall alpha, so it is multiplied
    // in here.
    float alpha = ImGui::GetStyle().Alpha;
    // Kept across runs, so a change of colour continues on the same line.
    float x = 0, y = 0, widest = 0;
    for (const RichTextRun& run : ParseRichText(text, Color(base.x, base.y, base.z, base.w))) {
        ImU32 col = ImGui::ColorConvertFloat4ToU32(ImVec4(run.color.r, run.color.g, run.color.b, run.color.a * alpha));
        const char* p = run.text.data();
        const char* end = p + run.text.size();
        while (p < end) {
            if (*p == '\n') {
                widest = std::max(widest, x);
                x = 0;
                y += lineHeight;
                ++p;
                continue;
            }
            // A token: one CJK character, or a word with the blanks after it.
            const char* q = p;
            unsigned c = 0;
            int n = ImTextCharFromUtf8(&c, q, end);
            // Moves on by at least one byte, so that a byte that decodes to nothing cannot stall
            // the loop.
            q += std::max(n, 1);
            if (!IsCjk(c) && c != ' ') {
                while (q < end && *q != '\n' && *q != ' ') {
                    int m = ImTextCharFromUtf8(&c, q, end);
                    // Stops before the character without taking it; it becomes the next token.
                    if (IsCjk(c)) break;
                    q += std::max(m, 1);
                }
            }
            // Blanks after a word do not count towards whether it fits, but they do move x. With a
            // width of 100 and x at 60, a word of 38 and a blank of 5 stay on the line; x becomes
            // 103 and the next word wraps.
            const char* wordEnd = q;
            while (q < end && *q == ' ') ++q;
            float wordWidth = font->CalcTextSizeA(size, FLT_MAX, 0.f, p, wordEnd).x;
            // A word wider than the whole line is placed at the line's start and runs over, since
            // wrapping again would not help.
            if (x > 0 && x + wordWidth > wrapWidth) {
                widest = std::max(widest, x);
                x = 0;
                y += lineHeight;
            }
            emit(x, y, col, p, q);
            x += font->CalcTextSizeA(size, FLT_MAX, 0.f, p, q).x;
            p = q;
        }
    }
    widest = std::max(widest, x);
    // Counts the last line too, so empty text is still one line high.
    return ImVec2(widest, y + lineHeight);
}
}  // namespace

// Runs the same layout as RichText with nothing drawn, so both agree for the same font and width.
// Needs a current window, as the font and the available width come from ImGui's state.
ImVec2 CalcRichTextSize(std::string_view text, float wrapWidth) {
    return LayoutRich(text, wrapWidth, [](float, float, ImU32, const char*, const char*) {});
}

void RichText(std::string_view text, float wrapWidth) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) return;
    // Characters the atlas lacks show ImGui's fallback glyph in this frame.
    Fonts().Want(text);
    ImVec2 origin = window->DC.CursorPos;
    ImDrawList* draw = window->DrawList;
    ImFont* font = ImGui::GetFont();
    float size = ImGui::GetFontSize();
    ImVec2 extent = LayoutRich(text, wrapWidth, [&](float x, float y, ImU32 col, const char* b, const char* e) {
        draw->AddText(font, size, ImVec2(origin.x + x, origin.y + y), col, b, e);
    });
    // Built from the origin saved earlier, as ItemSize moves the cursor on. The id 0 below makes
    // it a plain item that cannot become active.
    ImRect bb(origin, ImVec2(origin.x + extent.x, origin.y + extent.y));
    ImGui::ItemSize(extent);
    ImGui::ItemAdd(bb, 0);
}

}  // namespace Gui

}  // namespace Engine::UI
