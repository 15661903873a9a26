/*
 * Does the matrix arithmetic for drawing, names and range-checks render states and results, and
 * picks the video device to create. A point is a row vector multiplied from the left, so in a * b
 * the effect of a comes first and a translation sits in the last row. The then and first products
 * put a scaling, rotation or translation on the right or on the left of a matrix without the full
 * multiplication. createVideoDevice asks the installed factory before the environment.
 */
#include "platform/Video.h"

#include "platform/GlVideoDevice.h"
#include "platform/NullVideoDevice.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform {

Matrix Matrix::identity() {
    Matrix result;
    for (int i = 0; i < 4; ++i) {
        result.m[i][i] = 1.0f;
    }
    return result;
}

Matrix Matrix::scaling(float sx, float sy, float sz) {
    Matrix result = identity();
    result.m[0][0] = sx;
    result.m[1][1] = sy;
    result.m[2][2] = sz;
    return result;
}

Matrix Matrix::translation(float x, float y, float z) {
    Matrix result = identity();
    result.m[3][0] = x;
    result.m[3][1] = y;
    result.m[3][2] = z;
    return result;
}

// A quarter turn gives c = 0 and s = 1, up to rounding, so the point (1, 0) goes to (0, 1) and (0,
// 1) goes to (-1, 0).
Matrix Matrix::rotationZ(float radians) {
    Matrix result = identity();
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    result.m[0][0] = c;
    result.m[0][1] = s;
    result.m[1][0] = -s;
    result.m[1][1] = c;
    return result;
}

namespace {

void normalise(float v[3]) {
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0.0f) {
        v[0] /= length;
        v[1] /= length;
        v[2] /= length;
    }
}

void cross(const float a[3], const float b[3], float out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

float dot(const float a[3], const float b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

} // namespace

// The camera's axes are the matrix's columns; the last row moves the eye to the origin.
Matrix Matrix::lookAtLeftHanded(const float eye[3], const float target[3], const float up[3]) {
    float zAxis[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    normalise(zAxis);
    float xAxis[3];
    // The order of the factors sets the left-handed axes: up (0, 1, 0) and a view along (0, 0, 1)
    // give x = (1, 0, 0). When up is parallel to the view, or eye equals target, this product is
    // zero and the x and y columns come out zero.
    cross(up, zAxis, xAxis);
    normalise(xAxis);
    float yAxis[3];
    cross(zAxis, xAxis, yAxis);
    Matrix result = identity();
    for (int i = 0; i < 3; ++i) {
        result.m[i][0] = xAxis[i];
        result.m[i][1] = yAxis[i];
        result.m[i][2] = zAxis[i];
    }
    result.m[3][0] = -dot(xAxis, eye);
    result.m[3][1] = -dot(yAxis, eye);
    result.m[3][2] = -dot(zAxis, eye);
    return result;
}

// Maps x from -width / 2 to width / 2 onto -1 to 1, y likewise, and depth from zNear to zFar onto
// 0 to 1. With zNear 1 and zFar 101, m[2][2] is 0.01 and m[3][2] is -0.01, so depth 1 gives 0 and
// depth 101 gives 1. Neither size may be 0, nor zNear equal zFar.
Matrix Matrix::orthoLeftHanded(float width, float height, float zNear, float zFar) {
    Matrix result = identity();
    result.m[0][0] = 2.0f / width;
    result.m[1][1] = 2.0f / height;
    result.m[2][2] = 1.0f / (zFar - zNear);
    result.m[3][2] = zNear / (zNear - zFar);
    return result;
}

Matrix Matrix::operator*(const Matrix& other) const {
    Matrix result;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum += m[r][k] * other.m[k][c];
            }
            result.m[r][c] = sum;
        }
    }
    return result;
}

// The products below leave out the full product's terms with a factor 0 and its factors 1. With
// finite elements that changes nothing: each element of the product is a sum from +0 in the
// order of operator*, a sum from +0 is never -0, and adding a product with a factor 0 (a signed
// zero) to it leaves it as it is. An infinite or NaN element makes those terms NaN, so a matrix
// or argument with one takes the full product. Each sum is written from 0.0f in operator*'s
// order, so a -0 element becomes +0 as it does there.
namespace {

// x - x is 0 for every finite x, NaN for an infinity or a NaN; a sum with a NaN is NaN, which
// equals nothing.
bool finite(const Matrix& matrix) {
    // Holds only under strict floating-point rules: with an option such as -ffast-math the
    // compiler may take x - x as 0, and a NaN would pass.
    float sum = 0.0f;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            sum += matrix.m[r][c] - matrix.m[r][c];
        }
    }
    return sum == 0.0f;
}

bool finite(float a, float b) {
    return (a - a) + (b - b) == 0.0f;
}

} // namespace

// Scales columns 0 and 1, the translation in row 3 included: an x offset of 10 with sx = 2 becomes
// 20, where firstScaled leaves it at 10.
Matrix Matrix::thenScaled(float sx, float sy) const {
    if (!finite(sx, sy) || !finite(*this)) {
        return *this * scaling(sx, sy);
    }
    Matrix result;
    for (int r = 0; r < 4; ++r) {
        result.m[r][0] = 0.0f + m[r][0] * sx;
        result.m[r][1] = 0.0f + m[r][1] * sy;
        result.m[r][2] = 0.0f + m[r][2];
        result.m[r][3] = 0.0f + m[r][3];
    }
    return result;
}

Matrix Matrix::thenRotatedZ(float radians) const {
    // Taking the factors from rotationZ itself gives the short sums the same bits as the full
    // product uses.
    const Matrix turn = rotationZ(radians);
    const float c = turn.m[0][0];
    const float s = turn.m[0][1];
    const float minusS = turn.m[1][0];
    if (!finite(c, s) || !finite(*this)) {
        return *this * turn;
    }
    Matrix result;
    for (int r = 0; r < 4; ++r) {
        result.m[r][0] = 0.0f + m[r][0] * c + m[r][1] * minusS;
        result.m[r][1] = 0.0f + m[r][0] * s + m[r][1] * c;
        result.m[r][2] = 0.0f + m[r][2];
        result.m[r][3] = 0.0f + m[r][3];
    }
    return result;
}

Matrix Matrix::thenTranslated(float x, float y) const {
    if (!finite(x, y) || !finite(*this)) {
        return *this * translation(x, y);
    }
    Matrix result;
    for (int r = 0; r < 4; ++r) {
        // Column 3 weighs the offset: in a matrix without perspective it is 0, 0, 0, 1, so only
        // row 3 moves, but other values there need the term in each row.
        result.m[r][0] = 0.0f + m[r][0] + m[r][3] * x;
        result.m[r][1] = 0.0f + m[r][1] + m[r][3] * y;
        result.m[r][2] = 0.0f + m[r][2];
        result.m[r][3] = 0.0f + m[r][3];
    }
    return result;
}

Matrix Matrix::firstScaled(float sx, float sy) const {
    if (!finite(sx, sy) || !finite(*this)) {
        return scaling(sx, sy) * *this;
    }
    Matrix result;
    for (int c = 0; c < 4; ++c) {
        result.m[0][c] = 0.0f + sx * m[0][c];
        result.m[1][c] = 0.0f + sy * m[1][c];
        result.m[2][c] = 0.0f + m[2][c];
        result.m[3][c] = 0.0f + m[3][c];
    }
    return result;
}

// Mixes rows 0 and 1 and keeps row 3, so the turn is about the local origin; thenRotatedZ also
// swings the translation round.
Matrix Matrix::firstRotatedZ(float radians) const {
    const Matrix turn = rotationZ(radians);
    const float c = turn.m[0][0];
    const float s = turn.m[0][1];
    const float minusS = turn.m[1][0];
    if (!finite(c, s) || !finite(*this)) {
        return turn * *this;
    }
    Matrix result;
    for (int k = 0; k < 4; ++k) {
        result.m[0][k] = 0.0f + c * m[0][k] + s * m[1][k];
        result.m[1][k] = 0.0f + minusS * m[0][k] + c * m[1][k];
        result.m[2][k] = 0.0f + m[2][k];
        result.m[3][k] = 0.0f + m[3][k];
    }
    return result;
}

Matrix Matrix::firstTranslated(float x, float y) const {
    if (!finite(x, y) || !finite(*this)) {
        return translation(x, y) * *this;
    }
    Matrix result;
    for (int c = 0; c < 4; ++c) {
        result.m[0][c] = 0.0f + m[0][c];
        result.m[1][c] = 0.0f + m[1][c];
        result.m[2][c] = 0.0f + m[2][c];
        // The offset passes through the matrix's own axes: with a scaling by 2, x = 10 adds 20 to
        // m[3][0], where thenTranslated adds 10.
        result.m[3][c] = 0.0f + x * m[0][c] + y * m[1][c] + m[3][c];
    }
    return result;
}

// Compares bits, not values: 0 and -0 differ, and a NaN equals a NaN of the same bits. A short
// product that kept a -0 would therefore compare unequal to the full one.
bool Matrix::operator==(const Matrix& other) const {
    return std::memcmp(m, other.m, sizeof m) == 0;
}

// Takes the point with a fourth coordinate of 1 and leaves out[3] undivided, so with a perspective
// matrix the division is left to the caller.
void Matrix::transform(float x, float y, float z, float out[4]) const {
    for (int c = 0; c < 4; ++c) {
        out[c] = x * m[0][c] + y * m[1][c] + z * m[2][c] + m[3][c];
    }
}

const char* renderStateName(RenderState state) {
    switch (state) {
    case RenderState::ZEnable:
        return "ZENABLE";
    case RenderState::ZWriteEnable:
        return "ZWRITEENABLE";
    case RenderState::ZFunc:
        return "ZFUNC";
    case RenderState::AlphaTestEnable:
        return "ALPHATESTENABLE";
    case RenderState::AlphaRef:
        return "ALPHAREF";
    case RenderState::AlphaFunc:
        return "ALPHAFUNC";
    case RenderState::AlphaBlendEnable:
        return "ALPHABLENDENABLE";
    case RenderState::SrcBlend:
        return "SRCBLEND";
    case RenderState::DestBlend:
        return "DESTBLEND";
    case RenderState::BlendOp:
        return "BLENDOP";
    case RenderState::CullMode:
        return "CULLMODE";
    case RenderState::Lighting:
        return "LIGHTING";
    case RenderState::ColorVertex:
        return "COLORVERTEX";
    case RenderState::ScissorTestEnable:
        return "SCISSORTESTENABLE";
    }
    return "?";
}

// The range checks rely on the enumerators between each pair of bounds being consecutive valid
// values. The two blend factors end at different enumerators, so they can't share a case.
bool isValidRenderStateValue(RenderState state, std::uint32_t value) {
    switch (state) {
    case RenderState::ZFunc:
    case RenderState::AlphaFunc:
        return value >= CompareNever && value <= CompareAlways;
    case RenderState::AlphaRef:
        return value <= 255;
    case RenderState::SrcBlend:
        return value >= BlendZero && value <= BlendSrcAlphaSat;
    case RenderState::DestBlend:
        return value >= BlendZero && value <= BlendInvDestColor;
    case RenderState::BlendOp:
        return value >= BlendOpAdd && value <= BlendOpMax;
    case RenderState::CullMode:
        return value >= CullNone && value <= CullCounterClockwise;
    // A new state that takes a limited range needs its own case, since here it would be accepted
    // with any value.
    default:
        return true; // a boolean state: any non-zero value is true
    }
}

const char* resultName(VideoResult result) {
    switch (result) {
    case VideoResult::Ok:
        return "OK";
    case VideoResult::DeviceLost:
        return "DEVICE_LOST";
    case VideoResult::DeviceNotReset:
        return "DEVICE_NOT_RESET";
    case VideoResult::InvalidCall:
        return "INVALID_CALL";
    case VideoResult::OutOfMemory:
        return "OUT_OF_MEMORY";
    case VideoResult::InvalidData:
        return "INVALID_DATA";
    case VideoResult::NotAvailable:
        return "NOT_AVAILABLE";
    }
    return "?";
}

const char* resultDescription(VideoResult result) {
    switch (result) {
    case VideoResult::Ok:
        return "The call succeeded.";
    case VideoResult::DeviceLost:
        return "The device is lost and cannot be reset yet.";
    case VideoResult::DeviceNotReset:
        return "The device is lost and can be reset now.";
    case VideoResult::InvalidCall:
        return "The call was invalid: a parameter or the device state was wrong.";
    case VideoResult::OutOfMemory:
        return "Not enough memory for the call.";
    case VideoResult::InvalidData:
        return "The data could not be read.";
    case VideoResult::NotAvailable:
        return "The window or the drawing context could not be created.";
    }
    return "?";
}

namespace {

std::mutex factoryMutex;
VideoDeviceFactory testFactory;

// The whole value must match, case included; an unset variable matches nothing.
bool isSet(const char* name, const char* value) {
    const char* actual = std::getenv(name);
    return actual != nullptr && std::strcmp(actual, value) == 0;
}

} // namespace

std::shared_ptr<VideoDevice> createVideoDevice() {
    {
        std::lock_guard<std::mutex> lock(factoryMutex);
        if (testFactory) {
            // Runs with the mutex held, so the factory must not call createVideoDevice or
            // setVideoDeviceFactory, which lock it again. What it returns, null included, goes to
            // the caller as it is.
            return testFactory();
        }
    }
    if (isSet("ZEL_VIDEO", "null")) {
        return std::make_shared<NullVideoDevice>();
    }
    // Comes before the SDL_VIDEODRIVER test, so ZEL_VIDEO=gl gives the GL device even with the
    // dummy driver set.
    if (isSet("ZEL_VIDEO", "gl")) {
        return std::make_shared<GlVideoDevice>();
    }
    if (isSet("SDL_VIDEODRIVER", "dummy")) {
        return std::make_shared<NullVideoDevice>();
    }
    return std::make_shared<GlVideoDevice>();
}

// An empty factory makes the test in createVideoDevice fail, so later calls follow the environment
// again; devices already created are not touched.
void setVideoDeviceFactory(VideoDeviceFactory factory) {
    std::lock_guard<std::mutex> lock(factoryMutex);
    testFactory = std::move(factory);
}

} // namespace platform
