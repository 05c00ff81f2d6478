#pragma once
// GLSL 3.30 sources of the scene renderer's programs. Attribute locations are fixed here and
// matched by the vertex array set-up in SceneDrawer.
//
//   mesh      0 position, 1 normal, 2 uv; per instance 3..6 model columns, 7..9 normal matrix
//             columns, 10 colour. Lit by one directional light plus ambient.
//   shadow    the mesh attributes; each vertex is pushed along the light onto the ground plane.
//   particle  0 corner (-1..1); per instance 1 centre and size, 2 colour. Camera-facing soft
//             discs, written premultiplied (alpha and additive blending share the shader).
//   line      0 clip position, 1 uv, 2 colour (the widening is done on the CPU).

namespace engine::shaders {

extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kLineVertex;
extern const char* const kLineFragment;

}  // namespace engine::shaders
