#pragma once

namespace Engine {

// Registers the render module's components (MeshRenderer, Camera, Light, BlobShadow,
// RenderEnvironment, ParticleSystem, VirtualCamera, CameraBrain) and its asset loaders:
// textures from PNG or JPEG files, meshes from mesh description files (see Mesh::FromJson).
// Materials are configuration assets and need no loader.
void RegisterRenderComponents();

}  // namespace Engine
