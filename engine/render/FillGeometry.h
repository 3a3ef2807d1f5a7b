#pragma once
// Triangle meshes for the image kinds, in the unit square of the destination quad: (u, v) is
// where a vertex sits (u left to right, v bottom to top) and (s, t) the matching point of the
// source rectangle, in the same orientation. The renderer maps both onto the quad and the
// texture, so the meshes stay free of SDL and easy to check.
#include <vector>

#include "engine/render/RenderTypes.h"

namespace engine::render {

struct MeshVertex {
    float u = 0, v = 0;
    float s = 0, t = 0;
};

struct Mesh {
    std::vector<MeshVertex> vertices;
    std::vector<int> indices;  // triangles
    // Made of AddQuad cells only (four vertices each), so an upright quad can draw it as
    // rectangles.
    bool cells = true;

    void AddQuad(float u0, float v0, float u1, float v1, float s0, float t0, float s1, float t1);
    bool empty() const { return indices.empty(); }
};

Mesh SimpleMesh();
// The part of the unit square a fill covers. Radial fills sweep in the unit square (so a
// quarter of a radial 360 fill reaches the corners of any rectangle), clockwise as seen on
// screen when asked.
Mesh FilledMesh(FillMethod method, int origin, float amount, bool clockwise);
// Nine cells: borders keep their size (texture pixels x pixelScale, shrunk together when the
// quad is too small for them) and the middle stretches.
Mesh SlicedMesh(float quadWidth, float quadHeight, float sourceWidth, float sourceHeight,
                const Borders& borders, float pixelScale, bool fillCenter);
// The source repeated at its own size (x pixelScale) from the bottom-left corner; the last row
// and column are cut. With borders, the corners keep their size, the edges repeat along their
// length and the middle repeats both ways. At most maxTiles tiles: past that the tiles grow.
Mesh TiledMesh(float quadWidth, float quadHeight, float sourceWidth, float sourceHeight, float pixelScale,
               const Borders& borders = {}, bool fillCenter = true, int maxTiles = 4096);

// A rectangle of the given size with round corners of the given radius (pixels), as a fan;
// with a border width, only the band of that width along the outline.
Mesh RoundedRectMesh(float width, float height, float radius, float border = 0.0f, int segmentsPerCorner = 8);

// Whether the unit-square point lies in the part a radial fill covers (for tests and for
// raycasting the way it is drawn).
bool InRadialFill(FillMethod method, int origin, float amount, bool clockwise, float u, float v);

}  // namespace engine::render
