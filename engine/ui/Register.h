#pragma once

namespace Engine {

// Registers the UI module's component types (Canvas, RectTransform, CanvasScaler, SafeArea,
// Image, Text, Button, Toggle, Slider, InputField, ScrollRect, RectMask2D, layout groups and
// fitters) and its asset loaders (Sprite from PNG, Font from TrueType/OpenType files).
void RegisterUiComponents();

}  // namespace Engine
