// Binary and grey morphology and the particle functions, on pictures drawn as text.
#include <algorithm>
#include <map>
#include <string>

#include "tests/libraries/hvvision/pictures.h"

namespace {

using Morphology = LibraryTest;

// A binary picture from rows of '#' (1) and '.' (0), in an image of the type.
void Draw(TavoImage* image, const std::vector<std::string>& rows) {
    // A digit stands for its own value, so "2..3" draws pixels of 2, 0, 0 and 3, and labelled
    // pictures can be written like binary ones. '1' and '#' draw the same pixel.
    std::vector<double> values;
    for (const auto& row : rows)
        for (char c : row) values.push_back(c == '.' ? 0 : (c == '#' ? 1 : c - '0'));
    // The first row sets the width, so there must be at least one row and the others must match
    // its length; otherwise the number of values differs from width times height.
    FillGrey(image, static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size()), values);
}

// Reverses Draw for the values 0 to 9: 0 becomes '.', 1 becomes '#', and 2 to 9 become their
// digit. A label 1 therefore reads back as '#', even if it was drawn as '1'. Values above 9 have
// no digit here, so pictures with larger labels have to be compared through ReadGrey.
std::vector<std::string> Picture(const TavoImage* image) {
    int32_t height = 0;
    const int32_t width = SizeOf(image, &height);
    const auto values = ReadGrey(image);
    std::vector<std::string> rows;
    for (int32_t y = 0; y < height; ++y) {
        std::string row;
        for (int32_t x = 0; x < width; ++x) {
            const double v = values[static_cast<std::size_t>(y) * width + x];
            row += v == 0 ? '.' : (v == 1 ? '#' : static_cast<char>('0' + static_cast<int>(v)));
        }
        rows.push_back(row);
    }
    return rows;
}

// The pixel types the binary tests run through; one drawing must give the same result in each of
// them.
const int32_t kBinaryTypes[] = {kTavoImageU8, kTavoImageI16, kTavoImageU16};

// Whether two labelled pictures show the same particles, whatever their numbers.
bool SameParticles(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    if (a.size() != b.size()) return false;
    // The two maps hold a one-to-one pairing of labels. Forward alone would accept "1.2" against
    // "1.1", where two particles have merged; backward catches it, because '1' is already paired
    // with '1' when '2' arrives.
    std::map<char, char> forward, backward;
    for (std::size_t y = 0; y < a.size(); ++y) {
        if (a[y].size() != b[y].size()) return false;
        for (std::size_t x = 0; x < a[y].size(); ++x) {
            const char p = a[y][x], q = b[y][x];
            // Background must meet background, so a particle that has grown or shrunk by a pixel
            // fails here before its label is looked at.
            if ((p == '.') != (q == '.')) return false;
            // emplace leaves an existing entry alone and returns it, so the first meeting of two
            // labels records the pair and each later one is compared with that record.
            if (forward.emplace(p, q).first->second != q || backward.emplace(q, p).first->second != p) return false;
        }
    }
    return true;
}

// Operation 3 is checked as the erosion and 2 as the dilation. A null element acts as a full 3 x 3
// square: the 3 x 3 block shrinks to its centre, and the single pixel grows back to the block.
TEST_F(Morphology, ErosionAndDilationWithSquareAndHexagonalElements) {
    for (int32_t type : kBinaryTypes) {
        ScopedImage image(type), out(type);
        Draw(image, {".....", ".###.", ".###.", ".###.", "....."});
        ASSERT_EQ(tavoMorphology(out, image, 3, nullptr), 1);
        EXPECT_EQ(Picture(out), (std::vector<std::string>{".....", ".....", "..#..", ".....", "....."})) << type;
        Draw(image, {".....", ".....", "..#..", ".....", "....."});
        ASSERT_EQ(tavoMorphology(out, image, 2, nullptr), 1);
        EXPECT_EQ(Picture(out), (std::vector<std::string>{".....", ".###.", ".###.", ".###.", "....."})) << type;
        // Hexagonal: row 2 is even, so the rows above and below reach one pixel left and none right.
        std::vector<int32_t> ones(9, 1);
        // The element points into the vector's storage, so the vector has to outlive the calls
        // that use the element.
        TavoStructuringElement hexagon{3, 3, kTavoProcessingHexagonal, ones.data()};
        // The pixel at column 2 of row 2 spreads to columns 1 to 3 of its own row, but to columns
        // 1 and 2 of rows 1 and 3.
        ASSERT_EQ(tavoMorphology(out, image, 2, &hexagon), 1);
        EXPECT_EQ(Picture(out), (std::vector<std::string>{".....", ".##..", ".###.", ".##..", "....."})) << type;
        // On an odd row they reach one pixel right.
        Draw(image, {".....", "..#..", ".....", ".....", "....."});
        ASSERT_EQ(tavoMorphology(out, image, 2, &hexagon), 1);
        EXPECT_EQ(Picture(out), (std::vector<std::string>{"..##.", ".###.", "..##.", ".....", "....."})) << type;
    }
    // A cross element and a value that is no object pixel count (nonzero is an object).
    std::vector<int32_t> cross = {0, 1, 0, 1, 1, 1, 0, 1, 0};
    TavoStructuringElement plus{3, 3, kTavoProcessingSquare, cross.data()};
    ScopedImage image(kTavoImageU8), out(kTavoImageU8);
    // The 7 is spread as an object, and the result holds 1, not 7: the output is binary whatever
    // the input value was. The zeros in the corners of the cross leave the diagonal neighbours
    // clear.
    Draw(image, {".....", ".....", "..7..", ".....", "....."});
    ASSERT_EQ(tavoMorphology(out, image, 2, &plus), 1);
    EXPECT_EQ(Picture(out), (std::vector<std::string>{".....", "..#..", ".###.", "..#..", "....."}));
    // A processing mode other than the square and hexagonal ones is refused. TakeError also clears
    // the error, without which the fixture's TearDown would report it as pending.
    plus.processingMode = 2;
    EXPECT_EQ(tavoMorphology(out, image, 2, &plus), 0);
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
    // 13 is one past the last operation, as the next test runs 0 to 12.
    EXPECT_EQ(tavoMorphology(out, image, 13, nullptr), 0);
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
}

TEST_F(Morphology, EveryOperationIsIdempotentOrOrderedAsItShouldAndInPlaceEqualsOutOfPlace) {
    // The drawing mixes a block with a hole, a plus, and pixels on the bottom and right edges, so
    // the operations meet thin parts and the picture border as well.
    const std::vector<std::string> shape = {"..........", ".####..#..", ".####.###.", ".#.##..#..",
                                            ".####.....", "......##..", "#.....##.#"};
    for (int32_t type : kBinaryTypes) {
        for (int32_t operation = 0; operation <= 12; ++operation) {
            ScopedImage image(type), apart(type), again(type);
            Draw(image, shape);
            // The separate result has to be computed first, because the next call overwrites the
            // source. An operation that read pixels it had already written would make the two
            // pictures differ.
            ASSERT_EQ(tavoMorphology(apart, image, operation, nullptr), 1);
            ASSERT_EQ(tavoMorphology(image, image, operation, nullptr), 1);
            EXPECT_EQ(Picture(image), Picture(apart)) << "operation " << operation << " type " << type;
            // These four operations must change nothing when applied to their own result. The
            // others are left out, since a second erosion, for instance, may go on shrinking the
            // picture.
            if (operation == 8 || operation == 1 || operation == 9 || operation == 10) {
                ASSERT_EQ(tavoMorphology(again, apart, operation, nullptr), 1);
                EXPECT_EQ(Picture(again), Picture(apart)) << "twice, operation " << operation;
            }
        }
        // Opening lies within the picture, closing around it.
        ScopedImage image(type), opened(type), closed(type), inside(type);
        Draw(image, shape);
        ASSERT_EQ(tavoMorphology(opened, image, 8, nullptr), 1);
        ASSERT_EQ(tavoMorphology(closed, image, 1, nullptr), 1);
        // The difference keeps what is set in the first picture and clear in the second. Opening
        // may add no pixel, so nothing is left over; the expected 70 zeros are the 10 x 7 pixels
        // of the drawing.
        ASSERT_EQ(tavoLogicalDifference(inside, opened, image), 1);
        EXPECT_EQ(ReadGrey(inside), std::vector<double>(70, 0));
        // The operands are the other way round here: closing may lose no pixel of the picture.
        ASSERT_EQ(tavoLogicalDifference(inside, image, closed), 1);
        EXPECT_EQ(ReadGrey(inside), std::vector<double>(70, 0));
    }
}

TEST_F(Morphology, HitMissThinningAndGradientsFollowTheElement) {
    ScopedImage image(kTavoImageU8), out(kTavoImageU8);
    Draw(image, {".....", ".###.", ".###.", ".###.", "....."});
    // The erosion of the block is its centre alone, so taking it away from the block leaves the
    // eight pixels around it.
    ASSERT_EQ(tavoMorphology(out, image, 6, nullptr), 1);  // inner gradient: the ring
    EXPECT_EQ(Picture(out), (std::vector<std::string>{".....", ".###.", ".#.#.", ".###.", "....."}));
    // The dilation fills the whole 5 x 5 picture, and taking the block away leaves the frame along
    // the picture's edge.
    ASSERT_EQ(tavoMorphology(out, image, 5, nullptr), 1);  // outer gradient
    EXPECT_EQ(Picture(out), (std::vector<std::string>{"#####", "#...#", "#...#", "#...#", "#####"}));
    ASSERT_EQ(tavoMorphology(out, image, 12, nullptr), 1);  // thinning removes pixels with all neighbours
    EXPECT_EQ(Picture(out), (std::vector<std::string>{".....", ".###.", ".#.#.", ".###.", "....."}));
    // Hit-miss with an element that asks for background to the left: the left column of the square.
    std::vector<int32_t> leftEdge = {0, 1, 1};
    TavoStructuringElement element{3, 1, kTavoProcessingSquare, leftEdge.data()};
    ASSERT_EQ(tavoMorphology(out, image, 7, &element), 1);
    EXPECT_EQ(Picture(out), (std::vector<std::string>{".....", ".#...", ".#...", ".#...", "....."}));
}

TEST_F(Morphology, GreyMorphologyTakesMinimaAndMaximaOfEveryGreyType) {
    for (int32_t type : kGreyTypes) {
        ScopedImage image(type), out(type), again(type);
        // Traced with a window of three: the minimum at column 1 is min(5, 9, 2) = 2 and the
        // maximum at column 3 is max(2, 8, 8) = 8. At column 0 the minimum stays 5, so pixels
        // beyond the edge do not pull it down to 0.
        FillGrey(image, 5, 1, {5, 9, 2, 8, 8});
        std::vector<int32_t> row = {1, 1, 1};
        TavoStructuringElement element{3, 1, kTavoProcessingSquare, row.data()};
        ASSERT_EQ(tavoGrayMorphology(out, image, 3, &element), 1);
        EXPECT_EQ(ReadGrey(out), (std::vector<double>{5, 2, 2, 2, 8})) << type;
        ASSERT_EQ(tavoGrayMorphology(out, image, 2, &element), 1);
        EXPECT_EQ(ReadGrey(out), (std::vector<double>{9, 9, 9, 8, 8})) << type;
        // Opening is the maximum of the minima 5, 2, 2, 2, 8, which gives 5, 5, 2, 8, 8: the
        // narrow peak of 9 is cut down to 5 while the wide 8s stay.
        ASSERT_EQ(tavoGrayMorphology(out, image, 8, &element), 1);
        EXPECT_EQ(ReadGrey(out), (std::vector<double>{5, 5, 2, 8, 8})) << type;
        ASSERT_EQ(tavoGrayMorphology(again, out, 8, &element), 1);
        EXPECT_EQ(ReadGrey(again), ReadGrey(out)) << type;
        // Operation 5, the outer gradient of the binary function, is refused for grey morphology.
        EXPECT_EQ(tavoGrayMorphology(out, image, 5, &element), 0);
        EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
    }
    ScopedImage colour(kTavoImageRGB32), out(kTavoImageRGB32);
    EXPECT_EQ(tavoGrayMorphology(out, colour, 3, nullptr), 0);
    EXPECT_EQ(TakeError(), kTavoErrorImageTypeNotSupported);
}

TEST_F(Morphology, LabelsCountParticlesByConnectivityInScanOrder) {
    ScopedImage image(kTavoImageU8), out(kTavoImageU8), wide(kTavoImageU8);
    // The pixels at the top left touch by a corner only, so they are one particle with
    // 8-connectivity and two with 4-connectivity, giving counts of 3 and 4.
    Draw(image, {"#..#", ".#.#", "....", "##.."});
    int32_t count = 0;
    ASSERT_EQ(tavoLabel(out, image, 1, &count), 1);
    EXPECT_EQ(count, 3);
    // Compares the grouping and not the numbers, so a different numbering of the same particles
    // passes.
    EXPECT_TRUE(SameParticles(Picture(out), {"1..2", ".1.2", "....", "33.."}));
    ASSERT_EQ(tavoLabel(out, image, 0, &count), 1);
    EXPECT_EQ(count, 4);
    EXPECT_TRUE(SameParticles(Picture(out), {"1..2", ".3.2", "....", "44.."}));
    // The destination starts as a U8 image and is I16 after the call: the function changes the
    // type of its destination.
    ASSERT_EQ(tavoLabel2(wide, image, 1, &count), 1);
    int32_t type = -1;
    tavoGetImageType(wide, &type);
    EXPECT_EQ(type, kTavoImageI16);
    EXPECT_TRUE(SameParticles(Picture(wide), {"1..2", ".1.2", "....", "33.."}));
    // 300 particles in a U8 image: the later ones all take 255.
    ScopedImage many(kTavoImageU8);
    // Every second pixel of a single row is set, so the gaps keep the dots apart even with
    // 8-connectivity.
    std::vector<double> dots(600, 0);
    for (std::size_t k = 0; k < 600; k += 2) dots[k] = 1;
    FillGrey(many, 600, 1, dots);
    ASSERT_EQ(tavoLabel(many, many, 1, &count), 1);
    EXPECT_EQ(count, 300);
    const auto labels = ReadGrey(many);
    // The first 254 particles keep labels of their own; numbers 255 to 300 share the value 255,
    // which makes 46 pixels. The count still reports all 300.
    EXPECT_EQ(std::count(labels.begin(), labels.end(), 255.0), 300 - 254);
}

TEST_F(Morphology, HolesBordersSizesAndSeparation) {
    ScopedImage image(kTavoImageU8), out(kTavoImageU8);
    Draw(image, {"......", ".####.", ".#..#.", ".#.#..", ".####.", "......"});
    // 8-connected particles: the hole leaks diagonally only for 4-connected particles.
    ASSERT_EQ(tavoFillHoles(out, image, 1), 1);
    EXPECT_EQ(Picture(out), (std::vector<std::string>{"......", ".####.", ".####.", ".###..", ".####.", "......"}));
    ASSERT_EQ(tavoFillHoles(out, image, 0), 1);
    EXPECT_EQ(Picture(out), Picture(image));

    Draw(image, {"##....", "......", "..##..", "..##..", "......", ".....#"});
    // The particles in two opposite corners touch the edge and go; the square in the middle stays
    // whole.
    ASSERT_EQ(tavoRejectBorder(out, image, 1), 1);
    EXPECT_EQ(Picture(out), (std::vector<std::string>{"......", "......", "..##..", "..##..", "......", "......"}));

    Draw(image, {"###...", "###..#", "###...", "......", "...##.", "...##."});
    // The 3 x 3 square keeps its centre after one erosion and is returned at full size, not
    // eroded. The 2 x 2 square and the lone pixel vanish, so the next call, with the flag at 1,
    // returns just those two.
    ASSERT_EQ(tavoSizeFilter(out, image, 1, 1, 0, nullptr), 1);  // keeps what survives one erosion
    EXPECT_EQ(Picture(out), (std::vector<std::string>{"###...", "###...", "###...", "......", "......", "......"}));
    ASSERT_EQ(tavoSizeFilter(out, image, 1, 1, 1, nullptr), 1);
    EXPECT_EQ(Picture(out), (std::vector<std::string>{"......", ".....#", "......", "......", "...##.", "...##."}));
    EXPECT_EQ(tavoSizeFilter(out, image, 1, -1, 0, nullptr), 0);
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);

    // Two squares joined by an isthmus one pixel thick come apart after one erosion.
    ScopedImage joined(kTavoImageU8);
    Draw(joined, {".........", ".###.###.", ".#######.", ".###.###.", "........."});
    // The bridge is the pixel at column 4 of row 2. It alone is removed; the squares keep their
    // full 3 x 3 size.
    ASSERT_EQ(tavoSeparation(out, joined, 1, nullptr), 1);
    EXPECT_EQ(Picture(out),
              (std::vector<std::string>{".........", ".###.###.", ".###.###.", ".###.###.", "........."}));
    int32_t count = 0;
    ASSERT_EQ(tavoLabel(out, out, 1, &count), 1);
    EXPECT_EQ(count, 2);
}

TEST_F(Morphology, DistanceMapsCountErosionsOrMeasureEuclideanDistance) {
    ScopedImage image(kTavoImageU8), out(kTavoImageU8);
    Draw(image, {".......", ".#####.", ".#####.", ".#####.", ".#####.", ".#####.", "......."});
    // A pixel's value is the number of the erosion that removes it: the outer ring goes first,
    // then the ring of 2s, then the centre with 3.
    ASSERT_EQ(tavoSimpleDistance(out, image, nullptr), 1);
    EXPECT_EQ(Picture(out),
              (std::vector<std::string>{".......", ".#####.", ".#222#.", ".#232#.", ".#222#.", ".#####.", "......."}));
    std::vector<int32_t> cross = {0, 1, 0, 1, 1, 1, 0, 1, 0};
    TavoStructuringElement plus{3, 3, kTavoProcessingSquare, cross.data()};
    ASSERT_EQ(tavoSimpleDistance(out, image, &plus), 1);  // city-block distance
    EXPECT_EQ(Picture(out),
              (std::vector<std::string>{".......", ".#####.", ".#222#.", ".#232#.", ".#222#.", ".#####.", "......."}));
    // With two rows each pixel has background directly above or below, so all of them go in the
    // first erosion.
    Draw(image, {"........", ".######.", ".######.", "........"});
    ASSERT_EQ(tavoSimpleDistance(out, image, &plus), 1);
    EXPECT_EQ(Picture(out), (std::vector<std::string>{"........", ".######.", ".######.", "........"}));
    ScopedImage bar(kTavoImageU8), distance(kTavoImageU8);
    // The bar runs from edge to edge, and its end columns have the same values as the middle ones.
    // The edge of the picture therefore does not count as background; the distance is measured to
    // the empty rows above and below.
    Draw(bar, {"........", "########", "########", "########", "########", "########", "........"});
    ASSERT_EQ(tavoDanielssonDistance(distance, bar), 1);
    EXPECT_EQ(Picture(distance), (std::vector<std::string>{"........", "########", "22222222", "33333333", "22222222",
                                                           "########", "........"}));
}

TEST_F(Morphology, SkeletonsHullsAndZonesOfInfluence) {
    ScopedImage image(kTavoImageU8), out(kTavoImageU8);
    Draw(image, {".........", ".#######.", ".#######.", ".#######.", "........."});
    ASSERT_EQ(tavoSkeleton(out, image, 0), 1);
    const auto skeleton = Picture(out);
    // A thin line along the middle row (with the branches to the corners that thinning keeps), one
    // particle, inside the bar.
    EXPECT_EQ(skeleton[0], ".........");
    EXPECT_EQ(skeleton[4], ".........");
    EXPECT_NE(skeleton[2].find("#####"), std::string::npos);
    EXPECT_EQ(skeleton[1].find("##"), std::string::npos);
    EXPECT_EQ(skeleton[3].find("##"), std::string::npos);
    int32_t count = 0;
    ScopedImage labels(kTavoImageU8);
    // Labelling shows that thinning has not broken the line into pieces.
    ASSERT_EQ(tavoLabel(labels, out, 1, &count), 1);
    EXPECT_EQ(count, 1);
    // Mode 1 leaves the bare line, without the branches of mode 0, so the whole picture can be
    // compared.
    ASSERT_EQ(tavoSkeleton(out, image, 1), 1);
    EXPECT_EQ(Picture(out),
              (std::vector<std::string>{".........", ".........", "..#####..", ".........", "........."}));
    // The lines between the zones of influence of two dots: the middle column, as the background skeleton.
    Draw(image, {".......", ".#...#.", "......."});
    ASSERT_EQ(tavoSkeleton(out, image, 2), 1);
    const auto lines = Picture(out);
    for (const auto& row : lines) EXPECT_EQ(row[3], '#');
    EXPECT_EQ(tavoSkeleton(out, image, 3), 0);
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);

    // The hull is taken for each label and filled with that label: the gap in row 2 becomes 2,
    // while the 3 that touches the 2s by a corner stays apart.
    Draw(image, {"2....", "22...", "2.2..", "2222.", "....3"});
    ASSERT_EQ(tavoConvex(out, image), 1);
    EXPECT_EQ(Picture(out), (std::vector<std::string>{"2....", "22...", "222..", "2222.", "....3"}));
    Draw(image, {"#.#..", ".....", "#.#.."});
    ASSERT_EQ(tavoConvexHull(out, image, 0), 1);  // four particles: each its own hull
    EXPECT_EQ(Picture(out), Picture(image));

    Draw(image, {"1.....2", "......."});
    ASSERT_EQ(tavoSegmentation(out, image), 1);
    const auto zones = Picture(out);
    // Label 1 reads back as '#'. Column 3 is three pixels from both seeds, so its owner is not
    // checked.
    EXPECT_EQ(zones[0].substr(0, 3), "###");
    EXPECT_EQ(zones[0].substr(4, 3), "222");
}

}  // namespace

// The square erosion of U8 images takes its own path: it must agree with the grey erosion of the
// same pixels, object where that minimum is not 0, at the edges and in the last partial run of 16.
TEST_F(Morphology, TheSquareErosionOfBytesAgreesWithTheGreyMinimum) {
    // The widths cover a picture smaller than the element, one with no full run of 16, one run
    // with a single pixel over, and two runs with 8 over.
    const struct { int32_t width, height; } sizes[] = {{1, 1}, {2, 3}, {17, 4}, {40, 33}};
    // A fixed seed gives the same pictures in each run, so a failure can be repeated. The unsigned
    // arithmetic wraps by definition.
    uint32_t seed = 12345;
    for (const auto& size : sizes) {
        std::vector<double> values;
        for (int32_t k = 0; k < size.width * size.height; ++k) {
            seed = seed * 1103515245u + 12345u;
            values.push_back((seed >> 16) % 8 == 0 ? 0 : 1 + (seed >> 20) % 3);  // mostly objects, some 2 and 3
        }
        ScopedImage image(kTavoImageU8), binary(kTavoImageU8), grey(kTavoImageU8);
        FillGrey(image, size.width, size.height, values);
        ASSERT_EQ(tavoMorphology(binary, image, 3, nullptr), 1);
        ASSERT_EQ(tavoGrayMorphology(grey, image, 3, nullptr), 1);
        const std::vector<double> fast = ReadGrey(binary), minimum = ReadGrey(grey);
        ASSERT_EQ(fast.size(), minimum.size());
        // The binary result must be 1 also where the minimum is 2 or 3, so comparing the two
        // values directly would not do.
        for (size_t k = 0; k < fast.size(); ++k)
            EXPECT_EQ(fast[k], minimum[k] != 0 ? 1 : 0) << size.width << " x " << size.height << " at " << k;
    }
}
