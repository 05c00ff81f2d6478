/*
 * GLSL for the four programs SceneDrawer builds, each a vertex and fragment pair joined by
 * matching in and out names. Uniform names must match the strings SceneDrawer looks up, and
 * locations must match its attribute pointers. Mesh, shadow and line colours leave with straight
 * alpha, particle colours premultiplied, so the blend function of each pass has to fit.
 */
#include "platform/render/SceneShaders.h"

namespace engine::shaders {

// Normals use their own matrix, since the model matrix would tilt them under uneven scaling. Their
// length is not kept here; the fragment shader normalizes after interpolation.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec3 iNormal0;
layout(location = 8) in vec3 iNormal1;
layout(location = 9) in vec3 iNormal2;
layout(location = 10) in vec4 iColor;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
    vec4 world = mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0);
    vNormal = mat3(iNormal0, iNormal1, iNormal2) * aNormal;
    vUv = aUv;
    vColor = iColor;
    gl_Position = uViewProjection * world;
}
)";

// Cutout tests the product of texture and instance alpha: 0.8 times 0.5 gives 0.4, which a cutout
// of 0.5 discards. Light scales colour only, so ambient 0.2 plus light 0.8 at diffuse 0.5 gives
// 0.6 of the albedo.
const char* const kMeshFragment = R"(
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uAlphaCutout;
out vec4 outColor;
void main() {
    vec4 albedo = vColor * texture(uTexture, vUv);
    if (albedo.a < uAlphaCutout) {
        discard;
    }
    // Flat shapes are seen from both sides: light the side that faces the camera.
    vec3 normal = normalize(gl_FrontFacing ? vNormal : -vNormal);
    float diffuse = max(dot(normal, uToLight), 0.0);
    outColor = vec4(albedo.rgb * (uAmbient + uLightColor * diffuse), albedo.a);
}
)";

// Slides each vertex along the light until its y equals the plane height. With the plane at 0 and
// light (1, -2, 0), a vertex at (0, 4, 0) has factor -2 and lands on (2, 0, 0). The light's y must
// not be zero.
const char* const kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
uniform mat4 uViewProjection;
uniform vec3 uLightDirection;
uniform float uPlaneHeight;
void main() {
    vec4 world = mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0);
    // Parts below the plane fall on it where they stand.
    world.y = max(world.y, uPlaneHeight);
    world.xyz -= uLightDirection * ((world.y - uPlaneHeight) / uLightDirection.y);
    gl_Position = uViewProjection * world;
}
)";

// Black with the strength as alpha: 0.4 leaves 60 percent of the colour beneath.
const char* const kShadowFragment = R"(
uniform float uStrength;
out vec4 outColor;
void main() {
    outColor = vec4(0.0, 0.0, 0.0, uStrength);
}
)";

// Offsets the corners after the view transform, which keeps the quad facing the camera. Corners
// span -1 to 1, hence the half: size 2 reaches 1 unit each way.
const char* const kParticleVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iCentreSize;
layout(location = 2) in vec4 iColor;
uniform mat4 uView;
uniform mat4 uProjection;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vec4 centre = uView * vec4(iCentreSize.xyz, 1.0);
    centre.xy += aCorner * (0.5 * iCentreSize.w);
    vCorner = aCorner;
    vColor = iColor;
    gl_Position = uProjection * centre;
}
)";

// Opaque up to radius 0.55, then fading to nothing at 1, so the quad's corners are discarded. At
// radius 0.775 the edge factor is 0.5, and a colour alpha of 0.8 becomes 0.4.
const char* const kParticleFragment = R"(
in vec2 vCorner;
in vec4 vColor;
out vec4 outColor;
void main() {
    float edge = 1.0 - smoothstep(0.55, 1.0, length(vCorner));
    float alpha = vColor.a * edge;
    if (alpha <= 0.0) {
        discard;
    }
    outColor = vec4(vColor.rgb * alpha, alpha);
}
)";

// Positions pass through untouched, since they arrive in clip space.
const char* const kLineVertex = R"(
layout(location = 0) in vec4 aClip;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = aClip;
}
)";

const char* const kLineFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 outColor;
void main() {
    outColor = vColor * texture(uTexture, vUv);
}
)";

}  // namespace engine::shaders
