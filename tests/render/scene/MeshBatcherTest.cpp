// Mesh batching: one batch per mesh however many instances, casters first, transparent ones
// far to near, normals of stretched meshes, and no reallocation in a steady scene.

#include "platform/render/MeshBatcher.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace {

using engine::MeshBatch;
using engine::MeshBatcher;
using engine::Vector3;
using engine::Vector4;

// The translation lands in column 3 of the matrix, so the tests read model[3].x back to tell which
// instance ended up where.
glm::mat4 At(float x, float y = 0, float z = 0) {
    return glm::translate(glm::mat4(1.0f), Vector3(x, y, z));
}

const Vector4 kOpaque(1, 0, 0, 1);
// The alpha of 0.5 is what sends an instance to the transparent batches; kOpaque, with alpha 1,
// goes to the opaque ones.
const Vector4 kHalf(1, 1, 1, 0.5f);

TEST(MeshBatcherTest, BatchesDoNotGrowWithInstances) {
    // Three meshes give three batches for 9 instances as well as for 900.
    for (int units : {3, 300}) {
        MeshBatcher batcher;
        batcher.Clear();
        for (int i = 0; i < units; ++i) {
            batcher.Add(0, 0, At(i), kOpaque, true, 10);   // hull
            batcher.Add(1, 0, At(i), kOpaque, true, 10);   // turret
            batcher.Add(2, 0, At(i), kOpaque, false, 10);  // flat decal
        }
        batcher.Finish();
        EXPECT_EQ(batcher.OpaqueBatches().size(), 3u) << units << " units";
        EXPECT_EQ(batcher.InstanceCount(), 3 * units);
    }
}

TEST(MeshBatcherTest, TexturesAndMirroringSplitBatches) {
    MeshBatcher batcher;
    batcher.Clear();
    batcher.Add(0, 0, At(0), kOpaque, true, 1);
    batcher.Add(0, 7, At(1), kOpaque, true, 1);
    // A scale of -1 along one axis makes the determinant negative and reverses the winding of the
    // triangles, so this instance cannot share a batch with unmirrored ones.
    batcher.Add(0, 0, glm::scale(At(2), Vector3(-1, 1, 1)), kOpaque, true, 1);
    batcher.Add(0, 0, At(3), kOpaque, true, 1);
    batcher.Finish();
    ASSERT_EQ(batcher.OpaqueBatches().size(), 3u);
    int mirrored = 0;
    for (const MeshBatch& batch : batcher.OpaqueBatches()) {
        mirrored += batch.mirrored ? 1 : 0;
        // The instances at x = 0 and x = 3 share mesh, texture and winding and form the batch of
        // 2, although others were added between them. Texture 7 and the mirrored instance stand
        // alone with 1 each.
        EXPECT_EQ(batch.count, batch.texture == 0 && !batch.mirrored ? 2 : 1);
    }
    EXPECT_EQ(mirrored, 1);
}

TEST(MeshBatcherTest, ShadowCastersComeFirstInTheirBatch) {
    MeshBatcher batcher;
    batcher.Clear();
    batcher.Add(0, 0, At(0), kOpaque, false, 1);
    batcher.Add(0, 0, At(1), kOpaque, true, 1);
    batcher.Add(0, 0, At(2), kOpaque, false, 1);
    batcher.Add(0, 0, At(3), kOpaque, true, 1);
    batcher.Finish();
    ASSERT_EQ(batcher.OpaqueBatches().size(), 1u);
    const MeshBatch& batch = batcher.OpaqueBatches().front();
    ASSERT_EQ(batch.shadowCount, 2);
    for (int i = 0; i < batch.count; ++i) {
        const float x = batcher.Instances()[batch.first + i].model[3].x;
        // Holds in both directions: the first two places have the casters from x = 1 and x = 3,
        // and the rest have none. The order within each group is left open.
        EXPECT_EQ(i < batch.shadowCount, x == 1 || x == 3) << "instance at x = " << x;
    }
}

TEST(MeshBatcherTest, TransparentInstancesAndBatchesRunFarToNear) {
    MeshBatcher batcher;
    batcher.Clear();
    // The last argument is the distance that sorts transparent instances. For mesh 0 the distances
    // 30, 12 and 5 give the order x = 2, 3, 1, and mesh 1 goes first as its 50 exceeds 30.
    batcher.Add(0, 0, At(1), kHalf, true, 5);
    batcher.Add(0, 0, At(2), kHalf, true, 30);
    batcher.Add(0, 0, At(3), kHalf, true, 12);
    batcher.Add(1, 0, At(4), kHalf, true, 50);
    batcher.Add(1, 0, At(5), kOpaque, true, 50);
    batcher.Finish();
    ASSERT_EQ(batcher.TransparentBatches().size(), 2u);
    EXPECT_EQ(batcher.TransparentBatches()[0].mesh, 1);  // its farthest instance is farther
    const MeshBatch& three = batcher.TransparentBatches()[1];
    ASSERT_EQ(three.count, 3);
    // These instances were added as casters, yet transparent batches count none.
    EXPECT_EQ(three.shadowCount, 0);
    EXPECT_EQ(batcher.Instances()[three.first].model[3].x, 2);
    EXPECT_EQ(batcher.Instances()[three.first + 1].model[3].x, 3);
    EXPECT_EQ(batcher.Instances()[three.first + 2].model[3].x, 1);
    EXPECT_EQ(batcher.OpaqueBatches().size(), 1u);
}

TEST(MeshBatcherTest, StretchedMeshesKeepNormalsPerpendicular) {
    MeshBatcher batcher;
    batcher.Clear();
    batcher.Add(0, 0, glm::scale(glm::mat4(1.0f), Vector3(4, 1, 1)), kOpaque, true, 1);
    batcher.Finish();
    const engine::MeshInstance& instance = batcher.Instances().front();
    // Normals need the inverse transpose of the model matrix. For a stretch of (4, 1, 1) it turns
    // (1, 1, 0) into (0.25, 1, 0), whose dot product with (4, -1, 0) is 0. The model matrix itself
    // would give (4, 1, 0) and a product of 15.
    const glm::mat3 normals(Vector3(instance.normalColumns[0]), Vector3(instance.normalColumns[1]),
                            Vector3(instance.normalColumns[2]));
    // The slope x + y = 1 of a unit box becomes 4y + x = 4 when stretched 4 times along x.
    const Vector3 slopeNormal = glm::normalize(normals * glm::normalize(Vector3(1, 1, 0)));
    const Vector3 stretchedAlong = Vector3(4, 0, 0) - Vector3(0, 1, 0);
    EXPECT_NEAR(glm::dot(slopeNormal, stretchedAlong), 0, 1e-5f);
}

TEST(MeshBatcherTest, ASteadySceneReusesItsStorage) {
    MeshBatcher batcher;
    // Each frame adds the same 100 instances over 4 meshes, 34 of them transparent, so both kinds
    // of batch are filled.
    auto frame = [&batcher] {
        batcher.Clear();
        for (int i = 0; i < 100; ++i) {
            batcher.Add(i % 4, 0, At(i), i % 3 == 0 ? kHalf : kOpaque, i % 2 == 0, static_cast<float>(i));
        }
        batcher.Finish();
    };
    frame();
    // Kept only to compare addresses: an equal pointer after the second frame shows that Clear
    // kept the memory and that refilling did not reallocate it.
    const engine::MeshInstance* storage = batcher.Instances().data();
    const size_t opaqueBatches = batcher.OpaqueBatches().size();
    frame();
    EXPECT_EQ(batcher.Instances().data(), storage);
    EXPECT_EQ(batcher.OpaqueBatches().size(), opaqueBatches);
    // A frame without instances must not show batches left over from the one before.
    batcher.Clear();
    batcher.Finish();
    EXPECT_EQ(batcher.InstanceCount(), 0);
    EXPECT_TRUE(batcher.OpaqueBatches().empty());
}

}  // namespace
