#include "engine/core/textures/VLTextureAtlas.h"

#include "engine/core/TextureTestSupport.h"
#include "engine/core/render/VLGLProgram.h"
#include "engine/core/render/VLGLStateCache.h"
#include "engine/core/render/VLShaderCache.h"
#include "platform/core/DispatchQueue.h"

#include <GLES3/gl3.h>
#include <atomic>
#include <cstring>
#include <random>
#include <thread>

namespace {

using Quad = VLTextureAtlas::Quad;

// A quad told apart by its tag (the top-left x), which also tints a corner and moves its texture coordinates.
Quad tagged(float tag) {
    Quad q{};
    q.tl.vertices.x = tag;
    q.tr.colors = {static_cast<std::uint8_t>(tag), 0, 0, 255};
    q.br.texCoords = {tag, -tag};
    return q;
}

std::vector<float> tags(const VLTextureAtlas& atlas) {
    std::vector<float> out;
    for (unsigned i = 0; i < atlas.totalQuads(); ++i)
        out.push_back(atlas.quads()[i].tl.vertices.x);
    return out;
}

// A quad covering x0..x1 over the whole height in clip space, showing the whole texture in white.
Quad band(float x0, float x1) {
    const vlColor4B white{255, 255, 255, 255};
    Quad q;
    q.tl = {{x0, 1, 0}, white, {0, 0}};
    q.bl = {{x0, -1, 0}, white, {0, 1}};
    q.tr = {{x1, 1, 0}, white, {1, 0}};
    q.br = {{x1, -1, 0}, white, {1, 1}};
    return q;
}

class VLTextureAtlasTest : public TextureTest {
protected:
    RefPtr<VLTextureAtlas> atlasWith(std::initializer_list<float> quadTags, unsigned capacity) {
        RefPtr<VLTextureAtlas> atlas = VLTextureAtlas::textureAtlasWithTexture(nullptr, capacity);
        for (float tag : quadTags)
            atlas->insertQuad(tagged(tag), atlas->totalQuads());
        return atlas;
    }
};

TEST_F(VLTextureAtlasTest, QuadOperationsKeepTheOrderTheyPromise) {
    struct Case {
        const char* what;
        void (*operation)(VLTextureAtlas&);
        std::vector<float> expected;
    } cases[] = {
        {"insert 3 at 1",
         [](VLTextureAtlas& a) {
             const Quad add[] = {tagged(10), tagged(11), tagged(12)};
             EXPECT_TRUE(a.insertQuads(add, 1, 3));
         },
         {0, 10, 11, 12, 1, 2, 3, 4}},
        {"insert at the end appends",
         [](VLTextureAtlas& a) { EXPECT_TRUE(a.insertQuad(tagged(9), 5)); },
         {0, 1, 2, 3, 4, 9}},
        {"update past the end grows the count",
         [](VLTextureAtlas& a) { EXPECT_TRUE(a.updateQuad(tagged(7), 7)); },
         {0, 1, 2, 3, 4, 0, 0, 7}},
        {"one quad forward",
         [](VLTextureAtlas& a) { EXPECT_TRUE(a.insertQuadFromIndex(1, 3)); },
         {0, 2, 3, 1, 4}},
        {"one quad back",
         [](VLTextureAtlas& a) { EXPECT_TRUE(a.insertQuadFromIndex(4, 0)); },
         {4, 0, 1, 2, 3}},
        {"a run forward",
         [](VLTextureAtlas& a) { EXPECT_TRUE(a.moveQuadsFromIndex(0, 2, 3)); },
         {2, 3, 4, 0, 1}},
        {"a run back",
         [](VLTextureAtlas& a) { EXPECT_TRUE(a.moveQuadsFromIndex(3, 2, 1)); },
         {0, 3, 4, 1, 2}},
        {"the tail copied down",
         [](VLTextureAtlas& a) { EXPECT_TRUE(a.moveQuadsFromIndex(3, 1)); },
         {0, 3, 4, 3, 4}},
        {"remove one", [](VLTextureAtlas& a) { EXPECT_TRUE(a.removeQuadAtIndex(1)); }, {0, 2, 3, 4}},
        {"remove a run", [](VLTextureAtlas& a) { EXPECT_TRUE(a.removeQuadsAtIndex(1, 3)); }, {0, 4}},
        {"resize below the count", [](VLTextureAtlas& a) { EXPECT_TRUE(a.resizeCapacity(2)); }, {0, 1}},
        {"resize up keeps everything",
         [](VLTextureAtlas& a) {
             EXPECT_TRUE(a.resizeCapacity(20));
             EXPECT_EQ(a.capacity(), 20u);
         },
         {0, 1, 2, 3, 4}},
        {"empty quads and more in use",
         [](VLTextureAtlas& a) {
             EXPECT_TRUE(a.fillWithEmptyQuadsFromIndex(3, 2));
             EXPECT_TRUE(a.increaseTotalQuadsWith(1));
         },
         {0, 1, 2, 0, 0, 0}},
        {"remove all", [](VLTextureAtlas& a) { a.removeAllQuads(); }, {}},
    };
    for (const Case& c : cases) {
        RefPtr<VLTextureAtlas> atlas = atlasWith({0, 1, 2, 3, 4}, 10);
        c.operation(*atlas);
        EXPECT_EQ(tags(*atlas), c.expected) << c.what;
    }
}

TEST_F(VLTextureAtlasTest, IndicesPastTheQuadsAreRefusedWithoutChange) {
    RefPtr<VLTextureAtlas> atlas = atlasWith({0, 1, 2}, 4);
    const Quad two[] = {tagged(8), tagged(9)};
    EXPECT_FALSE(atlas->updateQuad(tagged(5), 4));
    EXPECT_FALSE(atlas->insertQuad(tagged(5), 4)) << "past the quads in use";
    EXPECT_FALSE(atlas->insertQuads(two, 1, 2)) << "more than the capacity holds";
    EXPECT_FALSE(atlas->insertQuadFromIndex(0, 4));
    EXPECT_FALSE(atlas->moveQuadsFromIndex(1, 3, 2));
    EXPECT_FALSE(atlas->moveQuadsFromIndex(1, 3));
    EXPECT_FALSE(atlas->removeQuadAtIndex(3));
    EXPECT_FALSE(atlas->removeQuadsAtIndex(2, 2));
    EXPECT_FALSE(atlas->fillWithEmptyQuadsFromIndex(3, 2));
    EXPECT_FALSE(atlas->increaseTotalQuadsWith(2));
    EXPECT_EQ(tags(*atlas), (std::vector<float>{0, 1, 2}));
    EXPECT_EQ(atlas->capacity(), 4u);
}

TEST_F(VLTextureAtlasTest, CapacityIsLimitedToWhatSixteenBitIndicesReach) {
    EXPECT_EQ(VLTextureAtlas::textureAtlasWithTexture(nullptr, VLTextureAtlas::kMaxCapacity + 1), nullptr);
    RefPtr<VLTextureAtlas> atlas =
        VLTextureAtlas::textureAtlasWithTexture(nullptr, VLTextureAtlas::kMaxCapacity);
    ASSERT_TRUE(atlas);
    atlas->updateQuad(tagged(1), 0);
    EXPECT_FALSE(atlas->resizeCapacity(VLTextureAtlas::kMaxCapacity + 1));
    EXPECT_EQ(atlas->capacity(), VLTextureAtlas::kMaxCapacity) << "a refused resize changes nothing";
    EXPECT_EQ(tags(*atlas), (std::vector<float>{1}));
}

TEST_F(VLTextureAtlasTest, DrawsARangeInOneCallAndKeepsTheBufferWhole) {
    // A 1 x 1 texture of opaque orange, drawn by quads in the left and the right half of the view.
    const std::uint8_t orange[4] = {255, 128, 0, 255};
    auto texture = RefPtr<VLTexture2D>::make();
    ASSERT_TRUE(texture->initWithData(orange, kVLTexture2DZozazFormat_RGBA8888, 1, 1, {1, 1}));
    RefPtr<VLTextureAtlas> atlas = VLTextureAtlas::textureAtlasWithTexture(texture.get(), 4);
    ASSERT_TRUE(atlas);
    EXPECT_NE(atlas->vertexBuffer(), 0u);
    atlas->updateQuad(band(-1, 0), 0);
    atlas->updateQuad(band(0, 1), 1);

    VLGLProgram* program = VLShaderCache::sharedShaderCache()->programForKey(kVLShader_PositionTextureColor);
    ASSERT_NE(program, nullptr);
    glViewport(0, 0, _window->drawableWidth(), _window->drawableHeight());
    auto frame = [&](auto draw) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        program->use();
        program->setUniformsForBuiltins();
        const std::uint32_t before = VLDirector::drawCallCount();
        draw();
        EXPECT_EQ(VLDirector::drawCallCount(), before + 1);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        const platform::PngImage shot = _window->readFramebuffer();
        auto sample = [&](int x) {
            const std::uint8_t* p = shot.pixel(x, shot.height / 2);
            return Pixel{p[0], p[1], p[2], 255};
        };
        return std::pair<Pixel, Pixel>(sample(shot.width / 4), sample(3 * shot.width / 4));
    };
    const Pixel black{0, 0, 0, 255}, lit{255, 128, 0, 255};

    // The first draw after a change, of the first quad only...
    auto [left, right] = frame([&] { atlas->drawNumberOfQuads(1); });
    EXPECT_TRUE(near(left, lit, 4)) << ::testing::PrintToString(left);
    EXPECT_TRUE(near(right, black, 4)) << ::testing::PrintToString(right);
    EXPECT_FALSE(atlas->isDirty());
    // ...uploaded every quad in use, so later draws without a change find the others too.
    std::tie(left, right) = frame([&] { atlas->drawNumberOfQuads(1, 1); });
    EXPECT_TRUE(near(left, black, 4)) << ::testing::PrintToString(left);
    EXPECT_TRUE(near(right, lit, 4)) << ::testing::PrintToString(right);
    std::tie(left, right) = frame([&] { atlas->drawQuads(); });
    EXPECT_TRUE(near(left, lit, 4)) << ::testing::PrintToString(left);
    EXPECT_TRUE(near(right, lit, 4)) << ::testing::PrintToString(right);

    // Writing in place marks the atlas dirty; the next draw shows the change.
    atlas->quads()[0] = band(-1, -1);
    EXPECT_TRUE(atlas->isDirty());
    std::tie(left, right) = frame([&] { atlas->drawQuads(); });
    EXPECT_TRUE(near(left, black, 4)) << ::testing::PrintToString(left);

    // Ranges past the capacity are clipped, and an empty atlas draws nothing without a GL error.
    std::tie(left, right) = frame([&] { atlas->drawNumberOfQuads(10, 1); });
    EXPECT_TRUE(near(right, lit, 4));
    RefPtr<VLTextureAtlas> empty = VLTextureAtlas::textureAtlasWithTexture(texture.get(), 0);
    ASSERT_TRUE(empty);
    std::tie(left, right) = frame([&] { empty->drawQuads(); });
    EXPECT_TRUE(near(right, black, 4));
}

TEST_F(VLTextureAtlasTest, AfterEachDrawTheVertexBufferHoldsEveryQuadInUse) {
    // Only the quads changed since the last upload travel to the buffer; edits of every kind, in any mix,
    // between draws of any range must still leave the buffer equal to the quads in use, with the corners
    // kept with the rest of the quad or apart.
    for (const bool apart : {false, true}) {
        SCOPED_TRACE(apart ? "corners apart" : "whole quads");
        RefPtr<VLTextureAtlas> atlas = VLTextureAtlas::textureAtlasWithTexture(nullptr, 6);
        ASSERT_TRUE(atlas);
        atlas->setCornersApart(apart);
        VLGLProgram* program =
            VLShaderCache::sharedShaderCache()->programForKey(kVLShader_PositionTextureColor);
        ASSERT_NE(program, nullptr);
        auto drawAndCompare = [&](unsigned n, unsigned start) {
            VLTextureAtlas& a = *atlas;
            program->use();
            a.drawNumberOfQuads(n, start);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            return vertexBufferHolds(a, 0, a.totalQuads());
        };

        // A quad written past those in use goes up once a draw reaches it, with nothing changed in between.
        atlas->quads()[3] = tagged(9);
        ASSERT_TRUE(drawAndCompare(1, 0));
        ASSERT_TRUE(atlas->increaseTotalQuadsWith(4));
        EXPECT_TRUE(drawAndCompare(4, 0));
        atlas->removeAllQuads();

        std::mt19937 random(20);
        auto pick = [&](unsigned n) {
            return n ? std::uniform_int_distribution<unsigned>(0, n - 1)(random) : 0u;
        };
        float tag = 1;
        for (int step = 0; step < 400; ++step) {
            VLTextureAtlas& a = *atlas;
            switch (pick(9)) {
            case 0:
                a.updateQuad(tagged(tag++), pick(a.capacity()));
                break;
            case 1:
                if (Quad* q = a.quadForUpdate(pick(a.capacity())))
                    *q = tagged(tag++);
                break;
            case 2:
                a.insertQuad(tagged(tag++), pick(a.totalQuads() + 1));
                break;
            case 3:
                a.removeQuadsAtIndex(pick(a.totalQuads() + 1), pick(3));
                break;
            case 4:
                a.moveQuadsFromIndex(pick(a.capacity()), pick(3), pick(a.capacity()));
                break;
            case 5:
                a.insertQuadFromIndex(pick(a.capacity()), pick(a.capacity()));
                break;
            case 6:
                a.quads()[pick(a.capacity())] = tagged(tag++);
                break;
            case 7:
                // The particle batch's way: room made by hand, the count raised without marking the atlas
                // dirty.
                if (a.totalQuads() < a.capacity()) {
                    a.moveQuadsFromIndex(0, 1);
                    a.fillWithEmptyQuadsFromIndex(0, 1);
                    a.increaseTotalQuadsWith(1);
                }
                break;
            default:
                a.resizeCapacity(2 + pick(10));
                break;
            }
            if (pick(3) == 0) {
                ASSERT_TRUE(drawAndCompare(pick(a.capacity() + 1), pick(a.capacity() + 1)))
                    << "after step " << step << ", " << a.totalQuads() << " quads in use";
            }
        }
    }
}

// A pass that rewrites runs of quads in place sends each run at once while nothing else waits for the next
// draw, and otherwise adds it to what waits; either way the buffer holds every quad in use after the draw.
TEST_F(VLTextureAtlasTest, QuadsRewrittenInPlaceGoUpAtOnceOrWithTheNextDraw) {
    RefPtr<VLTextureAtlas> atlas = atlasWith({1, 2, 3, 4}, 8);
    ASSERT_TRUE(atlas);
    VLGLProgram* program = VLShaderCache::sharedShaderCache()->programForKey(kVLShader_PositionTextureColor);
    ASSERT_NE(program, nullptr);
    auto draw = [&] {
        program->use();
        atlas->drawQuads();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    };
    // Read through a const view: the writable quads() would mark every quad changed.
    auto bufferHolds = [&](unsigned begin, unsigned end) {
        return static_cast<bool>(vertexBufferHolds(*atlas, begin, end));
    };
    draw();
    ASSERT_TRUE(bufferHolds(0, 4));

    // Nothing waits: the run is in the buffer before any draw, and the atlas still counts as changed.
    Quad* quads = atlas->quadsForRewriting();
    quads[1] = tagged(11);
    quads[2] = tagged(12);
    EXPECT_TRUE(atlas->sendRewrittenQuads(1, 3));
    EXPECT_TRUE(atlas->isDirty());
    EXPECT_TRUE(bufferHolds(0, 4));
    // Past the quads in use, the count follows.
    quads[5] = tagged(15);
    EXPECT_TRUE(atlas->sendRewrittenQuads(5, 6));
    EXPECT_EQ(atlas->totalQuads(), 6u);
    EXPECT_TRUE(bufferHolds(5, 6));

    // Another change waits for the draw: the run joins it, and the draw sends both.
    atlas->updateQuad(tagged(20), 0);
    quads[3] = tagged(13);
    EXPECT_TRUE(atlas->sendRewrittenQuads(3, 4));
    EXPECT_FALSE(bufferHolds(0, 1));
    draw();
    EXPECT_TRUE(bufferHolds(0, 6));
    EXPECT_FALSE(atlas->isDirty());

    // Marking alone leaves the sending to the draw.
    quads[4] = tagged(14);
    EXPECT_TRUE(atlas->quadsRewritten(4, 5));
    EXPECT_TRUE(atlas->isDirty());
    EXPECT_FALSE(bufferHolds(4, 5));
    draw();
    EXPECT_TRUE(bufferHolds(0, 6));

    // Spans that are empty or reach past the capacity change nothing.
    EXPECT_FALSE(atlas->sendRewrittenQuads(7, 9));
    EXPECT_FALSE(atlas->sendRewrittenQuads(3, 3));
    EXPECT_FALSE(atlas->quadsRewritten(8, 9));
    EXPECT_FALSE(atlas->isDirty());
    EXPECT_EQ(atlas->totalQuads(), 6u);
    EXPECT_EQ(tags(*atlas), (std::vector<float>{20, 11, 12, 13, 14, 15}));
}

// Quads of which only the corners moved send the corners alone when the atlas keeps them apart, and whole
// quads otherwise; a change waiting for the draw takes them along instead.
TEST_F(VLTextureAtlasTest, RewrittenCornersGoUpAloneOrWithTheWholeQuads) {
    for (const bool apart : {true, false}) {
        SCOPED_TRACE(apart ? "corners apart" : "whole quads");
        RefPtr<VLTextureAtlas> atlas = atlasWith({1, 2, 3, 4}, 8);
        ASSERT_TRUE(atlas);
        // Made anew in the other layout, holding every quad.
        atlas->setCornersApart(apart);
        EXPECT_EQ(atlas->cornersApart(), apart);
        if (apart) {
            EXPECT_TRUE(vertexBufferHolds(*atlas, 0, 4));
        }
        VLGLProgram* program =
            VLShaderCache::sharedShaderCache()->programForKey(kVLShader_PositionTextureColor);
        ASSERT_NE(program, nullptr);
        auto draw = [&] {
            program->use();
            atlas->drawQuads();
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        };
        draw();
        Quad* quads = atlas->quadsForRewriting();
        auto move = [&](unsigned begin, unsigned end, float by, vlVertex3F* corners) {
            for (unsigned q = begin; q < end; ++q) {
                vlV3F_C4B_T2F* c[4] = {&quads[q].tl, &quads[q].bl, &quads[q].tr, &quads[q].br};
                for (int k = 0; k < 4; ++k) {
                    c[k]->vertices = {c[k]->vertices.x + by, by * float(k), 0.5f};
                    *corners++ = c[k]->vertices;
                }
            }
        };
        vlVertex3F corners[8];
        move(1, 3, 10, corners);
        EXPECT_TRUE(atlas->sendRewrittenCorners(1, 3, corners));
        EXPECT_TRUE(atlas->isDirty());
        EXPECT_TRUE(vertexBufferHolds(*atlas, 0, 4));

        atlas->updateQuad(tagged(20), 0);
        move(3, 4, 5, corners);
        EXPECT_TRUE(atlas->sendRewrittenCorners(3, 4, corners));
        EXPECT_FALSE(vertexBufferHolds(*atlas, 0, 1));
        draw();
        EXPECT_TRUE(vertexBufferHolds(*atlas, 0, 4));

        EXPECT_FALSE(atlas->sendRewrittenCorners(7, 9, corners));
        EXPECT_FALSE(atlas->sendRewrittenCorners(3, 3, corners));
        EXPECT_FALSE(atlas->isDirty());
        EXPECT_EQ(tags(*atlas), (std::vector<float>{20, 12, 13, 9}));
    }
}

TEST_F(VLTextureAtlasTest, AnAtlasMadeOnAnotherThreadGetsItsGLObjectsFromTheMainThread) {
    RefPtr<VLTextureAtlas> made;
    std::atomic<bool> done{false};
    std::thread maker([&] {
        AutoreleasePool pool;
        auto atlas = RefPtr<VLTextureAtlas>::make();
        EXPECT_TRUE(atlas->initWithTexture(nullptr, 8));
        made = atlas; // handed to the main thread, which releases it
        atlas.reset();
        done = true;
    });
    while (!done) {
        platform::DispatchQueue::main().drain();
        std::this_thread::yield();
    }
    maker.join();
    ASSERT_TRUE(made);
    EXPECT_NE(made->vertexBuffer(), 0u);
    EXPECT_NE(made->indexBuffer(), 0u);
    EXPECT_TRUE(glIsBuffer(made->vertexBuffer())) << "the buffers belong to the main thread's context";
}

TEST_F(VLTextureAtlasTest, FileFormUsesTheTextureCache) {
    RefPtr<VLTextureAtlas> atlas = VLTextureAtlas::textureAtlasWithFile("fixtures/buoy.png", 3);
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->texture(), VLTextureCache::sharedTextureCache()->textureForKey("fixtures/buoy.png"));
    EXPECT_EQ(VLTextureAtlas::textureAtlasWithFile("fixtures/absent.png", 3), nullptr);
    EXPECT_NE(atlas->description().find("| totalQuads =  0>"), std::string::npos);
}

} // namespace
