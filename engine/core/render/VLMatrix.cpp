/*
 * Supplies 4 x 4 matrix and small vector arithmetic for column vectors in GL's column-major
 * layout, where row r of column c is mat[c * 4 + r] and a translation sits in elements 12 to 14.
 * Matrix and vector results go into storage the caller owns, and the same pointer is returned for
 * chaining. The inverse and the perspective projection return null when they have no result, so
 * their callers need to check.
 */
#include "engine/core/render/VLMatrix.h"

#include <cmath>
#include <numbers>
#include <utility>

vmMat4* vmMat4Identity(vmMat4* out) {
    *out = vmMat4{};
    return out;
}

vmMat4* vmMat4Assign(vmMat4* out, const vmMat4* m) {
    if (out != m)
        *out = *m;
    return out;
}

// The product applies m2 first and m1 second to a vector, so swapping the operands changes the
// result.
vmMat4* vmMat4Multiply(vmMat4* out, const vmMat4* m1, const vmMat4* m2) {
    // Into a temporary first so that out may alias either operand; plain loops vectorise well.
    float result[16];
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += m1->mat[k * 4 + row] * m2->mat[column * 4 + k];
            result[column * 4 + row] = sum;
        }
    }
    for (int i = 0; i < 16; ++i)
        out->mat[i] = result[i];
    return out;
}

vmMat4* vmMat4Translation(vmMat4* out, float x, float y, float z) {
    vmMat4Identity(out);
    out->mat[12] = x;
    out->mat[13] = y;
    out->mat[14] = z;
    return out;
}

// Returns null for a singular matrix and leaves out untouched then. Since out is written only at
// the end, it may be the same matrix as m.
vmMat4* vmMat4Inverse(vmMat4* out, const vmMat4* m) {
    // Gauss-Jordan elimination with full pivoting on a row-major copy, carrying the identity along: the
    // pivot is moved onto the diagonal by a row swap, so the left side ends as the identity.
    float a[4][4], b[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = m->mat[c * 4 + r];
            b[r][c] = r == c ? 1.0f : 0.0f;
        }
    int pivotUsed[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        float biggest = 0;
        int pivotRow = -1, pivotColumn = -1;
        for (int r = 0; r < 4; ++r) {
            if (pivotUsed[r])
                continue;
            for (int c = 0; c < 4; ++c) {
                // Searches only rows and columns that have had no pivot, for the largest
                // magnitude, which limits rounding error. A remainder of zeros leaves biggest at
                // 0, and NaN entries fail the comparison; both can end in the null return below.
                if (!pivotUsed[c] && std::fabs(a[r][c]) >= biggest) {
                    biggest = std::fabs(a[r][c]);
                    pivotRow = r;
                    pivotColumn = c;
                }
            }
        }
        if (pivotRow < 0 || biggest == 0)
            return nullptr;
        ++pivotUsed[pivotColumn];
        // A pivot at row 2, column 0 swaps rows 2 and 0 in both arrays. It then lies in row 0, so
        // the single flag pivotUsed[0] marks its row and its column alike.
        if (pivotRow != pivotColumn) {
            std::swap(a[pivotRow], a[pivotColumn]);
            std::swap(b[pivotRow], b[pivotColumn]);
        }
        const float inverse = 1.0f / a[pivotColumn][pivotColumn];
        // Setting 1 before scaling leaves the reciprocal here: a pivot of 4 becomes 0.25 while the
        // rest of the row is divided by 4. Finished columns are not read again for pivots or
        // factors, so their contents do not affect b.
        a[pivotColumn][pivotColumn] = 1.0f;
        for (int c = 0; c < 4; ++c) {
            a[pivotColumn][c] *= inverse;
            b[pivotColumn][c] *= inverse;
        }
        for (int r = 0; r < 4; ++r) {
            if (r == pivotColumn)
                continue;
            // Saved before the element is cleared, because the loop below subtracts this multiple
            // of the pivot row from both arrays.
            const float factor = a[r][pivotColumn];
            a[r][pivotColumn] = 0;
            for (int c = 0; c < 4; ++c) {
                a[r][c] -= a[pivotColumn][c] * factor;
                b[r][c] -= b[pivotColumn][c] * factor;
            }
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out->mat[c * 4 + r] = b[r][c];
    return out;
}

vmMat4* vmMat4OrthographicProjection(vmMat4* out, float left, float right, float bottom, float top,
                                     float nearVal, float farVal) {
    // Each pair of planes must differ, as their differences are divisors. With left 0 and right
    // 480, x = 0 maps to -1 and x = 480 to 1; z = -nearVal maps to -1.
    vmMat4Identity(out);
    out->mat[0] = 2 / (right - left);
    out->mat[5] = 2 / (top - bottom);
    out->mat[10] = -2 / (farVal - nearVal);
    out->mat[12] = -((right + left) / (right - left));
    out->mat[13] = -((top + bottom) / (top - bottom));
    out->mat[14] = -((farVal + nearVal) / (farVal - nearVal));
    return out;
}

vmMat4* vmMat4PerspectiveProjection(vmMat4* out, float fovY, float aspect, float zNear, float zFar) {
    // fovY is the full vertical angle in degrees. At 90 the cotangent is 1, and an aspect of 1.5
    // makes mat[0] about 0.667.
    const float halfAngle = vmDegreesToRadians(fovY) / 2;
    const float deltaZ = zFar - zNear;
    const float sine = std::sin(halfAngle);
    if (deltaZ == 0 || sine == 0 || aspect == 0)
        return nullptr;
    const float cotangent = std::cos(halfAngle) / sine;
    vmMat4Identity(out);
    out->mat[0] = cotangent / aspect;
    out->mat[5] = cotangent;
    out->mat[10] = -(zFar + zNear) / deltaZ;
    // Puts -z into w, so the later division by w shrinks distant things. Element 15 must lose the
    // identity's 1 for the same reason.
    out->mat[11] = -1;
    out->mat[14] = -2 * zNear * zFar / deltaZ;
    out->mat[15] = 0;
    return out;
}

// Eye and center must differ, and up must not be parallel to the line between them, or a
// zero-length vector is normalised. An eye at (0, 0, 5) looking at the origin with up (0, 1, 0)
// gives f = (0, 0, -1), s = (1, 0, 0) and u = (0, 1, 0), and the origin ends at z = -5.
vmMat4* vmMat4LookAt(vmMat4* out, const vmVec3* eye, const vmVec3* center, const vmVec3* up) {
    vmVec3 f, upNormal, s, u;
    vmVec3Subtract(&f, center, eye);
    vmVec3Normalize(&f, &f);
    vmVec3Normalize(&upNormal, up);
    vmVec3Cross(&s, &f, &upNormal);
    vmVec3Normalize(&s, &s);
    vmVec3Cross(&u, &s, &f);
    vmVec3Normalize(&u, &u);

    vmMat4 view;
    view.mat[0] = s.x;
    view.mat[4] = s.y;
    view.mat[8] = s.z;
    view.mat[1] = u.x;
    view.mat[5] = u.y;
    view.mat[9] = u.z;
    view.mat[2] = -f.x;
    view.mat[6] = -f.y;
    view.mat[10] = -f.z;

    vmMat4 translate;
    vmMat4Translation(&translate, -eye->x, -eye->y, -eye->z);
    // The translation acts first, bringing the eye to the origin before the axes are rotated.
    return vmMat4Multiply(out, &view, &translate);
}

vmVec3* vmVec3Fill(vmVec3* out, float x, float y, float z) {
    *out = {x, y, z};
    return out;
}

vmVec4* vmVec4Fill(vmVec4* out, float x, float y, float z, float w) {
    *out = {x, y, z, w};
    return out;
}

vmVec3* vmVec3Assign(vmVec3* out, const vmVec3* v) {
    if (out != v)
        *out = *v;
    return out;
}

float vmVec3Length(const vmVec3* v) {
    return std::sqrt(vmSQR(v->x) + vmSQR(v->y) + vmSQR(v->z));
}

// The vector must not be zero, or every component becomes NaN. Source and destination may be the
// same, as vmMat4LookAt uses it, because the new values are computed before the assignment.
vmVec3* vmVec3Normalize(vmVec3* out, const vmVec3* v) {
    const float length = vmVec3Length(v);
    *out = {v->x / length, v->y / length, v->z / length};
    return out;
}

vmVec3* vmVec3Cross(vmVec3* out, const vmVec3* v1, const vmVec3* v2) {
    *out = {v1->y * v2->z - v1->z * v2->y, v1->z * v2->x - v1->x * v2->z, v1->x * v2->y - v1->y * v2->x};
    return out;
}

vmVec3* vmVec3Subtract(vmVec3* out, const vmVec3* v1, const vmVec3* v2) {
    *out = {v1->x - v2->x, v1->y - v2->y, v1->z - v2->z};
    return out;
}

// A w of 1 takes in the matrix's translation, and a w of 0 leaves it out, as suits a direction.
vmVec4* vmVec4Transform(vmVec4* out, const vmVec4* v, const vmMat4* m) {
    const float* a = m->mat;
    *out = {a[0] * v->x + a[4] * v->y + a[8] * v->z + a[12] * v->w,
            a[1] * v->x + a[5] * v->y + a[9] * v->z + a[13] * v->w,
            a[2] * v->x + a[6] * v->y + a[10] * v->z + a[14] * v->w,
            a[3] * v->x + a[7] * v->y + a[11] * v->z + a[15] * v->w};
    return out;
}

// Treats v as a point with w = 1 and divides by the resulting w, which matters once a perspective
// matrix is involved; that w must not be zero.
vmVec3* vmVec3TransformCoord(vmVec3* out, const vmVec3* v, const vmMat4* m) {
    const vmVec4 in{v->x, v->y, v->z, 1};
    vmVec4 result;
    vmVec4Transform(&result, &in, m);
    *out = {result.x / result.w, result.y / result.w, result.z / result.w};
    return out;
}

float vmSQR(float s) {
    return s * s;
}

float vmDegreesToRadians(float degrees) {
    return degrees * std::numbers::pi_v<float> / 180.0f;
}

// When either operand is NaN the comparison is false, so b is returned; vmMax behaves the same
// way.
float vmMin(float a, float b) {
    return a < b ? a : b;
}

float vmMax(float a, float b) {
    return a > b ? a : b;
}
