/*
 * Checks the geometry of the two lines, from scroll bar positions through angles and rounding to
 * the end points, and the label text. Fixed tables come first; their scenes are used again under
 * four rounding modes, and the first of them with floating-point traps switched on. A sweep over
 * the whole range of angles then compares the library's end points with a plain double calculation
 * and measures how close a product comes to a rounding tie. The scenes and the sweep share one
 * centre, so the expected ends are absolute image coordinates.
 */
#include "geometry/geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <iostream>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace geometry {

// Readable failure output for the records.
void PrintTo(const TPoint& p, std::ostream* os)
{
    *os << "(" << p.X << ", " << p.Y << ")";
}

// Lists the ends in the order of the rows in kScenes, so that a failure can be compared with its
// row number by number. It stands in this namespace so that GoogleTest finds it through the type
// of its argument.
void PrintTo(const TLineScene& s, std::ostream* os)
{
    *os << "angles " << s.anglepositionScrollBar1 << " " << s.anglepositionScrollBar2 << " "
        << s.anglepositionMiddle << "; line1 (" << s.x1 << ", " << s.y1 << ") (" << s.x2 << ", "
        << s.y2 << "); line2 (" << s.c1 << ", " << s.v1 << ") (" << s.c2 << ", " << s.v2
        << "); middle (" << s.midlex1 << ", " << s.midley1 << ") (" << s.midlex2 << ", "
        << s.midley2 << "); perpendicular (" << s.midlec1 << ", " << s.midlev1 << ") ("
        << s.midlec2 << ", " << s.midlev2 << ")";
}

}  // namespace geometry

namespace {

// The steps of halfLineEnd with double constants and double intermediates: the reference for the
// claim that double precision gives the same ends as extended precision for every angle the
// controls can produce.
geometry::TPoint halfLineEndInDouble(geometry::TPoint centre, double angle, geometry::Turn turn, int32_t radius)
{
    using geometry::Turn;
    // Degrees to radians, pi / 180. The literals have no L suffix: with one, the product would be
    // taken in extended precision and this would no longer be a pure double reference.
    double a = angle * 0.017453292519943295769;
    // The turns are added in radians after the conversion: pi, pi / 2 and 3 pi / 2. Turn::None
    // adds nothing.
    if (turn == Turn::Half) a = a + 3.1415926535897932385;
    if (turn == Turn::Quarter) a = a + 1.5707963267948966193;
    if (turn == Turn::ThreeQuarter) a = a + 4.712388980384689858;
    // Converted first, so that the products below are double as well.
    const double r = radius;
    return {centre.X + geometry::roundHalfEven(std::cos(a) * r), centre.Y + geometry::roundHalfEven(std::sin(a) * r)};
}

using geometry::TLineScene;
using geometry::TPoint;
using geometry::Turn;

// The halves are 152.5 and 123; the tie goes to the even 152.
constexpr TPoint kCentre{152, 123};  // centre of the 305 x 246 image

// ---------------------------------------------------------------------------
// Scenes

struct SceneCase {
    const char* name;
    // Scroll bar positions out of 3600, so a tenth of a degree each: 450 is 45 degrees.
    int32_t pos1;
    int32_t pos2;
    TLineScene expected;
};

// Names the case in messages, where GoogleTest would otherwise print the raw bytes of the struct.
void PrintTo(const SceneCase& c, std::ostream* os) { *os << c.name; }

const SceneCase kScenes[] = {
    {"default 450/0", 450, 0,
     {45.0, 0.0, 22.5, 364, 335, -60, -89, 452, 123, -148, 123, 429, 238, -125, 8, 37, 400, 267,
      -154}},
    {"10 and 350 degrees", 100, 3500,
     {10.0, 350.0, 180.0, 447, 175, -143, 71, 447, 71, -143, 175, -148, 123, 452, 123, 152, -177,
      152, 423}},
    {"0 and 3600", 0, 3600,
     {0.0, 360.0, 180.0, 452, 123, -148, 123, 452, 123, -148, 123, -148, 123, 452, 123, 152, -177,
      152, 423}},
    {"both 0", 0, 0,
     {0.0, 0.0, 0.0, 452, 123, -148, 123, 452, 123, -148, 123, 452, 123, -148, 123, 152, 423, 152,
      -177}},
    {"equal 450/450", 450, 450,
     {45.0, 45.0, 45.0, 364, 335, -60, -89, 364, 335, -60, -89, 364, 335, -60, -89, -60, 335, 364,
      -89}},
    {"half a turn apart 0/1800", 0, 1800,
     {0.0, 180.0, 90.0, 452, 123, -148, 123, -148, 123, 452, 123, 152, 423, 152, -177, -148, 123,
      452, 123}},
};

class SceneTest : public testing::TestWithParam<SceneCase> {};

TEST_P(SceneTest, AnglesAndAllEightEnds)
{
    const SceneCase& c = GetParam();
    // The radius is 300 and both maxima are 3600. The comparison takes in the angles as well as
    // the ends.
    EXPECT_EQ(geometry::lineScene(c.pos1, 3600, c.pos2, 3600, 300, kCentre), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Geometry, SceneTest, testing::ValuesIn(kScenes),
                         [](const testing::TestParamInfo<SceneCase>& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "default 450/0" becomes default_450_0. Names that differ only in
                             // punctuation would collide, and GoogleTest requires them to be
                             // unique.
                             std::string n = info.param.name;
                             // The cast matters because std::isalnum is undefined for negative
                             // values, which a plain char can have.
                             std::replace_if(
                                 n.begin(), n.end(),
                                 [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); },
                                 '_');
                             return n;
                         });

TEST(Geometry, HalfLineEnds)
{
    struct Case {
        double angle;
        Turn turn;
        int32_t radius;
        TPoint expected;
    };
    // Rows with the same angle and opposite turns have to mirror each other about the centre. A
    // quarter turn from 0 must give the same point as 90 degrees without a turn, although the two
    // reach it by different sums.
    const Case cases[] = {
        // 300 x sin 0.1 deg = 0.52 rounds up; the opposite end mirrors it.
        {0.1, Turn::None, 300, {452, 124}},
        {0.1, Turn::Half, 300, {-148, 122}},
        // 90 degrees points down: Y grows downwards.
        {90.0, Turn::None, 50, {152, 173}},
        {90.0, Turn::Half, 50, {152, 73}},
        {0.0, Turn::Quarter, 50, {152, 173}},
        {0.0, Turn::ThreeQuarter, 50, {152, 73}},
        // 700 x cos 10.4 deg = 688.50003: just above the half, so up.
        {10.4, Turn::None, 700, {152 + 689, 123 + 126}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "angle " << c.angle << " turn "
                                        << static_cast<int>(c.turn) << " radius " << c.radius);
        EXPECT_EQ(geometry::halfLineEnd(kCentre, c.angle, c.turn, c.radius), c.expected);
    }
}

TEST(Geometry, AnglesFromPositions)
{
    EXPECT_EQ(geometry::angleFromPosition(0, 3600), 0.0);
    // Exact equality is meant: the result has to be the very double that the literal 0.1 gives, so
    // a change in the order of multiplying and dividing can fail here.
    EXPECT_EQ(geometry::angleFromPosition(1, 3600), 0.1);
    EXPECT_EQ(geometry::angleFromPosition(450, 3600), 45.0);
    EXPECT_EQ(geometry::angleFromPosition(3600, 3600), 360.0);
    // The maximum scales the angle: a full scroll range is a full turn.
    EXPECT_EQ(geometry::angleFromPosition(900, 1800), 180.0);
    // Position and maximum are equal, so this is a full turn however small the range is.
    EXPECT_EQ(geometry::angleFromPosition(100, 100), 360.0);
    // A zero maximum never comes from the layout; it must not divide by zero.
    EXPECT_EQ(geometry::angleFromPosition(450, 0), 0.0);

    // The middle is the arithmetic mean, not a mean of directions.
    EXPECT_EQ(geometry::middleAngle(10.0, 350.0), 180.0);
    EXPECT_EQ(geometry::middleAngle(45.0, 0.0), 22.5);
    // 0 and 360 point the same way, yet their middle points the opposite way; the formula keeps
    // the two apart.
    EXPECT_EQ(geometry::middleAngle(0.0, 360.0), 180.0);
}

// The centre is half the size, with ties to the even neighbour: 305 / 2 = 152.5 gives 152, while
// 307 / 2 = 153.5 gives 154. The negative row shows the same rule below zero, where cutting off
// the fraction would turn -153.5 into -153.
TEST(Geometry, ImageCentreTiesGoToEven)
{
    struct Case {
        int32_t w, h;
        TPoint expected;
    };
    const Case cases[] = {
        {305, 246, {152, 123}}, {307, 247, {154, 124}}, {306, 245, {153, 122}},
        {0, 0, {0, 0}},         {1, 3, {0, 2}},         {-305, -307, {-152, -154}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        EXPECT_EQ(geometry::imageCenter(c.w, c.h), c.expected);
    }
}

// ---------------------------------------------------------------------------
// Labels

TEST(Geometry, Labels)
{
    struct Case {
        const char* prefix;
        int32_t position;
        char32_t separator;
        std::string expected;
    };
    // The position counts tenths, so the last digit follows the separator. Two rows guard the
    // sign: -5 / 10 is 0 in whole numbers and would lose the minus, and the smallest int32_t has
    // no positive counterpart to be negated into. Some literals are split in two because a hex
    // escape would otherwise swallow the digit after it.
    const Case cases[] = {
        {"Line 1 : ", 0, U'.', "Line 1 : 0.0\xC2\xB0"},
        {"Line 1 : ", 1, U'.', "Line 1 : 0.1\xC2\xB0"},
        {"Line 1 : ", 450, U'.', "Line 1 : 45.0\xC2\xB0"},
        {"Line 2 : ", 3600, U'.', "Line 2 : 360.0\xC2\xB0"},
        {"Line 2 : ", 3599, U'.', "Line 2 : 359.9\xC2\xB0"},
        {"Line 1 : ", 450, U',', "Line 1 : 45,0\xC2\xB0"},
        // Arabic decimal separator U+066B is two bytes in UTF-8.
        {"Line 1 : ", 450, U'\u066B', "Line 1 : 45\xD9\xAB" "0\xC2\xB0"},
        {"", 12345, U'.', "1234.5\xC2\xB0"},  // no grouping of thousands
        // Never produced by the controls, but must read sensibly.
        {"", -5, U'.', "-0.5\xC2\xB0"},
        {"", -15, U'.', "-1.5\xC2\xB0"},
        {"", std::numeric_limits<int32_t>::min(), U'.', "-214748364.8\xC2\xB0"},
        {"", 5, char32_t{0xD800}, "0\xEF\xBF\xBD" "5\xC2\xB0"},  // lone surrogate -> U+FFFD
    };
    for (const Case& c : cases) {
        // Shows the separator as a code point, since a lone surrogate has no text form. The
        // position is written before std::hex takes effect and stays decimal.
        SCOPED_TRACE(testing::Message() << "position " << c.position << " separator U+" << std::hex
                                        << static_cast<uint32_t>(c.separator));
        EXPECT_EQ(geometry::angleLabel(c.prefix, c.position, c.separator), c.expected);
    }
}

// ---------------------------------------------------------------------------
// Rounding, under every rounding mode that other code may have left behind

struct ModeCase {
    const char* name;
    int mode;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

// Runs each test body under one rounding mode and puts the earlier mode back afterwards. The mode
// belongs to the thread, so without this it would leak into the tests that follow.
class RoundingModeTest : public testing::TestWithParam<ModeCase> {
protected:
    void SetUp() override
    {
        saved_ = std::fegetround();
        // A mode that cannot be set ends the case here, instead of letting it pass under the old
        // mode. TearDown still runs, which is why the old mode is saved first.
        ASSERT_EQ(std::fesetround(GetParam().mode), 0);
    }
    void TearDown() override { std::fesetround(saved_); }

private:
    int saved_ = FE_TONEAREST;
};

TEST_P(RoundingModeTest, RoundHalfEven)
{
    struct Case {
        long double value;
        int32_t expected;
    };
    // The largest long double below 0.5. Adding 0.5 to it rounds up to 1 in the to-nearest mode,
    // so a rounding built on that sum returns 1 instead of 0.
    const long double belowHalf = std::nextafter(0.5L, 0.0L);
    // Ties go to the even side, and the neighbours one step either side of 152.5 and -2.5 show
    // that only an exact tie does so. Values beyond int32_t stop at its limits and NaN gives 0,
    // where a plain conversion would be undefined.
    const Case cases[] = {
        {152.5L, 152},
        {153.5L, 154},
        {-2.5L, -2},
        {3.5L, 4},
        {0.5L, 0},
        {-0.5L, 0},
        {belowHalf, 0},  // floor(x + 0.5) gets this one wrong
        {std::nextafter(152.5L, 153.0L), 153},
        {std::nextafter(152.5L, 152.0L), 152},
        {std::nextafter(-2.5L, -3.0L), -3},
        {std::nextafter(-2.5L, -2.0L), -2},
        {-0.3L, 0},
        {-0.7L, -1},
        {688.50003L, 689},
        {2147483647.4L, std::numeric_limits<int32_t>::max()},
        {1e30L, std::numeric_limits<int32_t>::max()},
        {-2147483648.5L, std::numeric_limits<int32_t>::min()},
        {-1e30L, std::numeric_limits<int32_t>::min()},
        {std::numeric_limits<long double>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) {
        // 21 digits are enough to tell neighbouring 80-bit values apart; with fewer, the cases
        // next to a tie would print like the tie itself.
        SCOPED_TRACE(testing::Message() << std::setprecision(21) << c.value);
        EXPECT_EQ(geometry::roundHalfEven(c.value), c.expected);
    }
}

// Goes through the scenes again because a directed mode changes the last bit of sums and products,
// and the rounded ends must not follow it.
TEST_P(RoundingModeTest, CentreAndSceneDoNotDependOnMode)
{
    EXPECT_EQ(geometry::imageCenter(305, 246), (TPoint{152, 123}));
    EXPECT_EQ(geometry::imageCenter(307, 247), (TPoint{154, 124}));
    for (const SceneCase& c : kScenes) {
        SCOPED_TRACE(c.name);
        const TLineScene s = geometry::lineScene(c.pos1, 3600, c.pos2, 3600, 300, kCentre);
        // Angles may move by an ulp under a directed mode; the ends may not.
        EXPECT_NEAR(s.anglepositionMiddle, c.expected.anglepositionMiddle, 1e-12);
        // A copy with the expected angles put in, so that the comparison below is decided by the
        // eight ends alone. Exact angles are the business of SceneTest.
        TLineScene ends = s;
        ends.anglepositionScrollBar1 = c.expected.anglepositionScrollBar1;
        ends.anglepositionScrollBar2 = c.expected.anglepositionScrollBar2;
        ends.anglepositionMiddle = c.expected.anglepositionMiddle;
        EXPECT_EQ(ends, c.expected);
    }
}

// The four modes the C standard names. Both tests of the fixture run once under each of them.
INSTANTIATE_TEST_SUITE_P(Geometry, RoundingModeTest,
                         testing::Values(ModeCase{"ToNearest", FE_TONEAREST},
                                         ModeCase{"Upward", FE_UPWARD},
                                         ModeCase{"Downward", FE_DOWNWARD},
                                         ModeCase{"TowardZero", FE_TOWARDZERO}),
                         [](const testing::TestParamInfo<ModeCase>& info) {
                             return std::string(info.param.name);
                         });

#if defined(__GLIBC__)
// The program runs with x87 invalid, division-by-zero and overflow traps
// unmasked; nothing here may raise them, not even a zero maximum.
TEST(Geometry, NoTrapWithExceptionsUnmasked)
{
    const int traps = FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW;
    // Kept so that the traps can be put back as they were. The results are gathered first and
    // compared after that, so no assertion runs with traps on.
    const int before = fegetexcept();
    fedisableexcept(FE_ALL_EXCEPT);
    feenableexcept(traps);
    const double zeroMax = geometry::angleFromPosition(450, 0);
    // An ordered comparison with NaN, or its conversion to an integer, raises the invalid
    // exception, so NaN has to be sorted out before either happens.
    const int32_t nan = geometry::roundHalfEven(std::numeric_limits<long double>::quiet_NaN());
    // Fits extended precision but not double, so narrowing it on the way would raise overflow.
    const int32_t huge = geometry::roundHalfEven(1e4000L);
    const TPoint centre = geometry::imageCenter(305, 246);
    const TLineScene scene = geometry::lineScene(450, 3600, 0, 3600, 300, centre);
    // Centre and offset are both the largest int32_t, so their sum does not fit into 32 bits.
    const TPoint far = geometry::halfLineEnd({std::numeric_limits<int32_t>::max(), 0}, 0.0,
                                             Turn::None, std::numeric_limits<int32_t>::max());
    // feenableexcept only adds traps, so all are switched off before the saved set is switched on
    // again. An enabled trap ends the process with SIGFPE, which means that reaching this line is
    // already part of the result.
    fedisableexcept(FE_ALL_EXCEPT);
    feenableexcept(before);

    EXPECT_EQ(zeroMax, 0.0);
    EXPECT_EQ(nan, 0);
    EXPECT_EQ(huge, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(scene, kScenes[0].expected);
    EXPECT_EQ(far.X, std::numeric_limits<int32_t>::max());  // saturates, no wrap-round
}
#endif

// ---------------------------------------------------------------------------
// Whole range: every angle the two scroll bars can produce (maximum 3600),
// every radius of the list and every turn.

struct Closest {
    // Starts above 0.5, the largest distance possible, so the first product measured replaces it.
    long double distance = 1.0L;
    double angle = 0.0;
    int32_t radius = 0;
    Turn turn = Turn::None;
    bool sine = false;
    long double product = 0.0L;
};

// 0 at a tie and 0.5 at a whole number: 688.50003 gives 0.00003. std::floor goes downwards for
// negative values too, so -2.5 leaves 0.5 and gives 0.
long double distanceToHalfInteger(long double v)
{
    return std::fabs(v - std::floor(v) - 0.5L);
}

TEST(Geometry, WholeRangeExtendedEqualsDoubleAndNoNearTies)
{
    constexpr int32_t kMax = 3600;
    const int32_t radii[] = {50, 100, 200, 300, 400, 500, 600, 700};
    const Turn turns[] = {Turn::None, Turn::Half, Turn::Quarter, Turn::ThreeQuarter};

    // One more than the maximum, because position 0 and position 3600 are both possible.
    std::vector<double> lineAngles(kMax + 1);
    for (int32_t p = 0; p <= kMax; ++p) lineAngles[p] = geometry::angleFromPosition(p, kMax);

    // The middle angle is nearly a function of p1 + p2, but the two stored
    // doubles can round so that different splits of one sum give middles an
    // ulp apart. Collect every distinct middle of every pair. Equal positions
    // give the line angles themselves, so these cover line 1 and line 2 too.
    std::vector<double> angles;
    int sumsWithSeveralMiddles = 0;
    for (int32_t sum = 0; sum <= 2 * kMax; ++sum) {
        std::vector<double> distinct;
        // The limits keep both positions within 0 to 3600: for a sum of 5000, p1 runs from 1400 to
        // 3600 and the other position is the rest.
        for (int32_t p1 = std::max(0, sum - kMax); p1 <= std::min(sum, kMax); ++p1) {
            const double m = geometry::middleAngle(lineAngles[p1], lineAngles[sum - p1]);
            // Compared exactly, as middles an ulp apart are just what has to be told apart. A
            // linear search will do, because one sum yields few different values.
            if (std::find(distinct.begin(), distinct.end(), m) == distinct.end())
                distinct.push_back(m);
        }
        if (distinct.size() > 1) ++sumsWithSeveralMiddles;
        angles.insert(angles.end(), distinct.begin(), distinct.end());
    }

    Closest closest;
    int mismatches = 0;
    for (double angle : angles) {
        for (int32_t radius : radii) {
            for (Turn turn : turns) {
                const TPoint ext = geometry::halfLineEnd(kCentre, angle, turn, radius);
                const TPoint dbl = halfLineEndInDouble(kCentre, angle, turn, radius);
                // The counter goes up only for a real difference. The first 20 are printed in full
                // and the others just counted, so that a systematic error does not flood the
                // output.
                if (ext != dbl && ++mismatches <= 20) {
                    ADD_FAILURE() << std::setprecision(17) << "angle " << angle << " turn "
                                  << static_cast<int>(turn) << " radius " << radius
                                  << ": extended (" << ext.X << ", " << ext.Y << ") double ("
                                  << dbl.X << ", " << dbl.Y << ")";
                }

                // Repeats the extended steps with the library's own constants, because halfLineEnd
                // returns only rounded points and the distance to a tie has to be taken from the
                // product before rounding.
                long double a = static_cast<long double>(angle) * geometry::kDegreeFactor;
                if (turn != Turn::None) a = a + geometry::turnAngle(turn);
                const long double products[] = {std::cos(a) * radius, std::sin(a) * radius};
                for (int i = 0; i < 2; ++i) {
                    const long double d = distanceToHalfInteger(products[i]);
                    // Strictly smaller, so the first of several equal distances is the one
                    // reported. Index 1 is the sine product.
                    if (d < closest.distance)
                        closest = {d, angle, radius, turn, i == 1, products[i]};
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);

    std::ostringstream report;
    report << std::setprecision(8) << angles.size() << " angles ("
           << sumsWithSeveralMiddles << " sums with more than one middle); closest to a half-integer: "
           << closest.radius << " x " << (closest.sine ? "sin" : "cos") << "("
           << std::setprecision(17) << closest.angle << " deg + turn "
           << static_cast<int>(closest.turn) << ") = " << std::setprecision(12)
           << static_cast<double>(closest.product) << ", distance " << std::setprecision(6)
           << static_cast<double>(closest.distance);
    // Stored with the test's result as well as printed, so the figure can be read from the XML
    // report of a passing run.
    RecordProperty("closest_to_half_integer", report.str());
    std::cout << "[ whole range] " << report.str() << "\n";
    // The margin explains the agreement above: near 700 a double is off by around 1e-13, far less
    // than 0.00002, so no product can slip across a tie. 700 x cos 10.4 degrees, about 0.00003
    // away, shows that the limit cannot be raised much.
    EXPECT_GE(closest.distance, 0.00002L) << report.str();
}

}  // namespace
